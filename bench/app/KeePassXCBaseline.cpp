/*
 * Prepares a KeePass database and returns the command that opens it; the window itself is started
 * elsewhere, from the returned WindowRun. keePassXCRun writes KeePassXC's settings and a plain XML
 * document, then has keepassxc-cli turn the XML into an encrypted database. The import and the
 * later unlocking share one password, and the XML and the awaited title share one database name,
 * so each pair has to change together.
 */
#include "bench/app/KeePassXCBaseline.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orrindel::bench {

namespace {

constexpr const char* password = "orrindel-bench";
// Goes into the XML unescaped, so it can't hold characters such as & or <.
constexpr const char* databaseName = "Orrindel benchmark";

// KeePass's XML names groups and entries by 16 bytes in base64; these are made from a counter.
std::string uuid(unsigned number) {
    // The counter fills the last four bytes, highest first: 258 gives 1 in byte 14 and 2 in byte
    // 15. Byte 0 stays clear of it.
    std::array<unsigned char, 16> bytes{};
    for (int i = 0; i < 4; ++i)
        bytes[15 - i] = static_cast<unsigned char>(number >> (8 * i));
    bytes[0] = 0x0b; // never the all-zero identifier
    // 16 bytes make 24 base64 characters, and EVP_EncodeBlock adds a terminating zero, which the
    // conversion to a string relies on.
    std::array<unsigned char, 25> text{};
    EVP_EncodeBlock(text.data(), bytes.data(), bytes.size());
    return reinterpret_cast<const char*>(text.data());
}

// Takes the counter by reference, so identifiers stay unique across groups. Titles repeat from
// group to group, while passwords differ as long as a group has at most 1000 entries: entry 3 of
// group 2 holds value-2003.
std::string entriesXml(unsigned& next, int group, int entries) {
    std::string xml;
    for (int e = 0; e < entries; ++e)
        xml += "<Entry><UUID>" + uuid(next++) + "</UUID><String><Key>Title</Key><Value>SECRET_" +
               std::to_string(e) + "</Value></String><String><Key>Password</Key><Value>value-" +
               std::to_string(group * 1000 + e) + "</Value></String></Entry>\n";
    return xml;
}

// The first group's entries stand in the root group, which KeePassXC shows when the database
// opens, as the application shows its first project's secrets.
std::string databaseXml(int groups, int entriesPerGroup) {
    unsigned next = 1;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<KeePassFile><Meta><DatabaseName>" +
                      std::string(databaseName) + "</DatabaseName></Meta><Root><Group><UUID>" +
                      uuid(next++) + "</UUID><Name>Root</Name>\n";
    xml += entriesXml(next, 0, entriesPerGroup);
    // Starts at 1 because the root stands for group 0. The other groups are nested in the root,
    // whose element is closed only at the end.
    for (int g = 1; g < groups; ++g)
        xml += "<Group><UUID>" + uuid(next++) + "</UUID><Name>project-" + std::to_string(g) +
               "</Name>\n" + entriesXml(next, g, entriesPerGroup) + "</Group>\n";
    return xml + "</Group></Root></KeePassFile>\n";
}

// The program's exit status given `input` on its standard input (its output is dropped); -1 when
// it didn't start.
int runWithInput(std::vector<std::string> arguments, const std::string& input) {
    int in[2];
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see its end. The copy made on descriptor 0 stays open.
    if (pipe2(in, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // These pointers lead into `arguments`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (spawned == 0)
        (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path);
    out << text;
    // Flushing before the test brings out errors that buffering would hide until the stream
    // closes.
    return static_cast<bool>(out.flush());
}

// Its own Secret Service is off: the session's keyring is gnome-keyring.
constexpr const char* settings = R"([General]
ConfigVersion=2
SingleInstance=false
RememberLastDatabases=false
RememberLastKeyFiles=false
OpenPreviousDatabasesOnStartup=false
UpdateCheckMessageShown=true

[GUI]
CheckForUpdates=false
ShowTrayIcon=false
MinimizeOnStartup=false

[Browser]
Enabled=false

[SSHAgent]
Enabled=false

[FdoSecrets]
Enabled=false
)";

} // namespace

std::optional<WindowRun> keePassXCRun(const std::string& folder, int groups, int entriesPerGroup) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // There is no fallback to another folder: the settings written below replace any keepassxc.ini
    // already there.
    if (!configHome) {
        std::fprintf(stderr, "KeePassXC baseline: XDG_CONFIG_HOME isn't set\n");
        return std::nullopt;
    }
    std::filesystem::path xml = std::filesystem::path(folder) / "keepassxc-bench.xml";
    std::filesystem::path database = std::filesystem::path(folder) / "keepassxc-bench.kdbx";
    if (!writeFile(std::filesystem::path(configHome) / "keepassxc" / "keepassxc.ini", settings) ||
        !writeFile(xml, databaseXml(groups, entriesPerGroup))) {
        std::fprintf(stderr, "KeePassXC baseline: couldn't write its files in %s\n",
                     folder.c_str());
        return std::nullopt;
    }
    // The import doesn't overwrite an existing database, so one from an earlier run has to go
    // first.
    std::filesystem::remove(database);
    // The import asks for the new password and then for its repetition.
    std::string twice = std::string(password) + "\n" + password + "\n";
    int imported = runWithInput({"keepassxc-cli", "import", "-q", "-p", xml, database}, twice);
    if (imported != 0) {
        std::fprintf(stderr, "KeePassXC baseline: keepassxc-cli import %s (status %d)\n",
                     imported < 0 ? "isn't installed" : "failed", imported);
        return std::nullopt;
    }
    return WindowRun{
        .arguments = {"keepassxc", "--pw-stdin", database},
        .input = std::string(password) + "\n",
        // A locked database's title says "[Locked]" between the name and the program's.
        .awaitedTitle = std::string(databaseName) + " - KeePassXC",
    };
}

} // namespace orrindel::bench
