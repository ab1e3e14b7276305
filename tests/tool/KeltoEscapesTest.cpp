// Every sentence the tool prints with a name, a path or an argument from outside, each given one
// that holds a line feed, an escape sequence and a right-to-left override: the output shows them
// escaped, and no control byte or bidirectional control reaches the terminal.
#include "KeltoProcess.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/platform/Utf8.h"
#include "tests/support/ForeignItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

// A line of its own that starts like the tool's, a colour, and text that reads backwards.
const std::string hostile = "x\nkelto: forged\x1b[31m\u202E"
                            "evil";
// The same as the listings show it.
const std::string shown = "x\\nkelto: forged\\x1b[31m\\u202eevil";

// Where the output holds something a terminal acts on, or that breaks, hides or turns text: a
// control byte other than the line feed that ends a line, delete, a C1 control, a line or
// paragraph separator, a bidirectional mark, embedding, override or isolate. Empty when clean.
std::string rawControlIn(std::string_view output) {
    // Goes through the text by whole characters, not bytes, because the second byte of an ordinary
    // letter can have the same value as a C1 control. The length returned with each character
    // moves the position on.
    for (std::size_t k = 0; k < output.size();) {
        const auto [c, length] = utf8ScalarAt(output, k);
        const bool raw = (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
                         c == 0x2029 || c == 0x061C || c == 0x200E || c == 0x200F ||
                         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (raw) {
            // The place is returned as text so that a failed comparison with the empty string
            // prints it: an escape byte after two letters gives "U+001B at byte 2".
            char text[64];
            std::snprintf(text, sizeof text, "U+%04X at byte %zu", static_cast<unsigned>(c), k);
            return text;
        }
        k += length;
    }
    // Line feeds are allowed above, as they end the tool's own lines, so one that came from a name
    // needs another sign. The hostile name goes on with "kelto: forged" after its line feed, and
    // finding those words at the start of a line means that it was printed raw.
    const bool forged = output.starts_with("kelto: forged") ||
                        output.find("\nkelto: forged") != std::string_view::npos;
    return forged ? "a forged line" : "";
}

// Checks two things that need each other: the fragments must be there, since a message that
// dropped the name would pass the second check, and nothing raw may remain. The label says which
// case failed.
void expectShownEscaped(const std::string& output, const std::vector<std::string>& fragments,
                        const std::string& what) {
    for (const auto& fragment : fragments)
        EXPECT_NE(output.find(fragment), std::string::npos)
            << what << ": no \"" << fragment << "\" in\n"
            << output;
    EXPECT_EQ(rawControlIn(output), "") << what << ":\n" << output;
}

// A project of the test namespace that another program filled with items named as above: two
// alike (a duplicate), one whose name holds delete, and one under a service that names no
// project; a file secret whose stored file name is too long to write; and a second project whose
// value holds a NUL, which no environment can carry.
class KeltoEscapes : public ::testing::Test {
  protected:
    const std::string project = "kelto-escapes-" + std::to_string(::getpid());
    const std::string nulProject = "kelto-escapes-nul-" + std::to_string(::getpid());
    const std::string prefix = "orrindel-test.";
    // Put after the prefix this makes a service name of the right form whose remainder is no valid
    // project name.
    const std::string nowhere = "nowhere-" + hostile;
    TemporaryFolder files;
    fs::path folder;

    void SetUp() override {
        // Resolved once here, so the paths in the expected messages match even when the temporary
        // folder is reached through a link.
        folder = fs::canonical(files.path);
        // With 300 more letters the stored file name is past the 255 bytes Linux file systems
        // commonly allow, so writing the file secret fails and the error has to show the name.
        seedKeyringOrSkip(project,
                          {textSecret(project, "TOKEN", "token-value-1"),
                           fileSecret(project, "CERT", "cert", hostile + std::string(300, 'x'))});
        if (IsSkipped() || HasFatalFailure())
            return;
        // The length is given because the text would otherwise end at the NUL. This secret has a
        // project of its own, so it affects just the cases that name that project.
        seedKeyringOrSkip(nulProject,
                          {textSecret(nulProject, "NUL_VALUE", std::string("a\0b", 3))});
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto group = KeychainScope{}.accessGroup;
        using testsupport::foreignAttributes;
        // The first two rows share service and account and differ in the extra attribute, which
        // makes them a duplicate instead of one item written twice.
        for (const auto& [service, account, extra] :
             std::vector<std::tuple<std::string, std::string, std::string>>{
                 {prefix + project, hostile, "first"},
                 {prefix + project, hostile, "second"},
                 {prefix + project, "DEL\x7fNAME", "first"},
                 {prefix + nowhere, "TOKEN", "first"},
             })
            ASSERT_EQ(testsupport::storeForeignItem(
                          foreignAttributes(group, service, account, {{"written-by", extra}}),
                          "foreign-value"),
                      0)
                << account;
    }

    // Clears the three services the setup may have filled, including the one that belongs to no
    // project and that no project name would lead to.
    void TearDown() override {
        SecretServiceKeychain keychain(KeychainScope{.synchronizable = false},
                                       runtimeFolder(KeltoProcess::environment()) / "keyring.lock");
        for (const auto& service : {prefix + project, prefix + nulProject, prefix + nowhere})
            keychain.remove({service, std::nullopt});
    }

    // Creates missing parents too, and a folder that exists already is fine, so nested names can
    // be passed in one call.
    fs::path makeFolder(const std::string& name) const {
        fs::create_directories(folder / name);
        return folder / name;
    }
    // The parent folder has to exist already. The mode is set afterwards with chmod, because the
    // one given at creation would be narrowed by the umask.
    fs::path makeFile(const std::string& name, mode_t mode = 0644) const {
        std::ofstream(folder / name) << "A=1\n";
        ::chmod((folder / name).c_str(), mode);
        return folder / name;
    }
};

// Prepares one tree of files for all cases, then runs the tool once per sentence. The hostile name
// stands in a different place each time: project, secret, command, path, link target or
// environment variable.
TEST_F(KeltoEscapes, NoSentenceLetsANameFromOutsideReachTheTerminalRaw) {
    const std::string in = folder.string() + "/";
    const fs::path named = makeFolder(hostile);
    makeFile(hostile + "/.env");
    makeFile(hostile + ".txt");
    makeFolder("linked");
    // The link has an acceptable name and leads to a .txt file with the hostile name, so the
    // refusal has to print the target.
    fs::create_symlink(folder / (hostile + ".txt"), folder / "linked" / ".env");
    makeFolder(".env." + hostile + "-folder");
    makeFile(".env." + hostile + "-old");
    makeFile(hostile + "-plain");
    // Executable, but its content is neither a program nor a script with an interpreter line, so
    // the system answers "Exec format error". The file before it lacks the execute permission and
    // gives "permission denied".
    makeFile(hostile + "-run", 0755);
    // The outer folder is then made private and the inner one readable by others, so the complaint
    // can concern the inner folder alone.
    makeFolder(hostile + "-runtime/orrindel");
    ::chmod((folder / (hostile + "-runtime")).c_str(), 0700);
    ::chmod((folder / (hostile + "-runtime/orrindel")).c_str(), 0755);

    const std::string duplicate = " holds more than one keyring item named " + shown;
    // The first field is a label for failure messages, and `shows` lists fragments the output must
    // contain, not the whole of it. An empty working folder means that the tool starts in the
    // test's own; the environment is added for that case alone.
    struct Case {
        std::string sentence;
        std::vector<std::string> arguments;
        std::vector<std::string> shows;
        fs::path workingFolder = {};
        std::map<std::string, std::string> environment = {};
    } cases[] = {
        {"duplicate, project list", {"list"}, {project + duplicate}},
        {"duplicate, listing", {"list", project}, {project + duplicate}},
        {"duplicate, JSON listing", {"list", project, "--json"}, {project + duplicate}},
        {"duplicate, run", {project, "true"}, {project + duplicate}},
        {"listing's names", {"list", project}, {"\n" + shown + " ", "DEL\\x7fNAME"}},
        {"JSON listing's names", {"list", project, "--json"}, {"DEL\\u007fNAME"}},
        {"left out for their names", {project, "true"}, {"names aren't valid", shown}},
        {"left out for no project", {"list"}, {"nowhere-" + shown + "/TOKEN"}},
        {"file secret's write error", {project, "true"}, {"couldn't write ", "/CERT/" + shown}},
        {"no project, run", {hostile, "true"}, {"no project \"" + shown + "\". Projects: "}},
        {"no project, listing", {"list", hostile}, {"no project \"" + shown + "\". Projects: "}},
        {"required", {project, "--require", hostile, "true"}, {" is missing " + shown + "."}},
        {"no command", {hostile}, {"no command given for " + shown + "\n"}},
        {"command not found", {project, hostile}, {"command not found: " + shown + "\n"}},
        {"permission denied",
         {project, in + hostile + "-plain"},
         {"permission denied: " + in + shown + "-plain\n"}},
        {"can't start",
         {nulProject, in + hostile + "-run"},
         {"can't start " + in + shown + "-run: Exec format error\n"}},
        {"import, folder's name",
         {"import"},
         {"this folder's name, \"" + shown + "\", isn't a project name"},
         named},
        {"export, folder's name",
         {"export"},
         {"no project named \"" + shown + "\" (this folder's name)"},
         named},
        {"import, project", {"import", hostile}, {"\"" + shown + "\" isn't a project name"}},
        {"export, project", {"export", hostile}, {"no project named \"" + shown + "\". Projects"}},
        {"import, no file",
         {"import", "web", in + hostile + "-missing/.env"},
         {"no file at " + in + shown + "-missing/.env\n"}},
        {"import, no .env file",
         {"import", "web", in + "linked/.env"},
         {".env links to " + shown + ".txt, which isn't a .env file"}},
        {"import, not a file",
         {"import", "web", in + ".env." + hostile + "-folder"},
         {in + ".env." + shown + "-folder isn't a file"}},
        {"import, control character",
         {"import", "web", in + hostile + "/.env"},
         {"the path " + in + shown + "/.env holds a control character"}},
        {"export, control character",
         {"export", project, in + hostile + "/.env"},
         {"the path " + in + shown + "/.env holds a control character"}},
        {"export, no .env name",
         {"export", project, in + hostile + ".txt", "--example"},
         {shown + ".txt isn't a .env name"}},
        {"export, written",
         {"export", project, in + ".env." + hostile + "\xff", "--example"},
         {"Wrote .env." + shown + "\\xff with "}},
        {"export, already there",
         {"export", project, in + ".env." + hostile + "-old", "--example"},
         {".env." + shown + "-old already exists."}},
        {"export, a folder there",
         {"export", project, in + ".env." + hostile + "-folder", "--example", "--replace"},
         {".env." + shown + "-folder here is a link or a folder"}},
        {"runtime folder passed over",
         {"list"},
         {"XDG_RUNTIME_DIR (relative-" + shown + ") isn't an absolute path"},
         {},
         {{"XDG_RUNTIME_DIR", "relative-" + hostile}}},
        {"runtime folder not private",
         {project, "true"},
         {in + shown + "-runtime/orrindel isn't a private folder"},
         {},
         {{"XDG_RUNTIME_DIR", in + hostile + "-runtime"}}},
    };
    for (const auto& c : cases) {
        KeltoProcess kelto;
        kelto.extraEnvironment = c.environment;
        // Made before the start and captured by reference, so the callback has a finished string
        // to use and does not have to build one itself.
        const std::string workingFolder = c.workingFolder.string();
        kelto.start(c.arguments, [&workingFolder] {
            // If the folder can't be entered the process ends with 126 at once. Going on would run
            // the tool in the wrong folder and test another sentence.
            if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
                _exit(126);
        });
        // Just asks that the tool ended in an ordinary way. The exact status differs between
        // cases, some of which succeed with a notice, and is not the subject here.
        ASSERT_NE(kelto.wait(), -1) << c.sentence;
        // Both outputs are searched together, as some sentences are printed to one and some to the
        // other.
        expectShownEscaped(kelto.out() + kelto.err(), c.shows, c.sentence);
    }
}

// The sentences whose words come from the application or the keyring itself, rendered where the
// tool turns every failure into its line.
TEST(KeltoEscapesInProcess, TheApplicationsAndTheKeyringsWordsAreEscaped) {
    ToolHarness h;
    const fs::path project = h.folder.path / "web";
    fs::create_directory(project);
    std::ofstream(project / ".env") << "A=1\n";
    Kelto tool = h.kelto();
    tool.currentDirectory = project;
    // The refusal's text comes from the application, so the tool has to treat it like a name from
    // outside. The whole line is expected, escaped, behind the tool's own prefix.
    tool.openImport = [](const ImportRequest&) { return HandOffAnswer::refused(hostile); };
    EXPECT_EQ(tool.run({"import"}), 1);
    expectShownEscaped(h.err, {"kelto: " + shown + "\n"}, "the application's refusal");

    h.err.clear();
    // Throws the error straight into the function that turns failures into a line and a status, so
    // no broken keyring is needed. The lambda states its return type because a body that just
    // throws gives none to deduce; status 4 stands for the unavailable keyring.
    EXPECT_EQ(tool.reportingErrors([]() -> int { throw StoreError::unavailable(hostile); }), 4);
    expectShownEscaped(h.err, {"can't read the keyring (" + shown + ")"}, "keyring unavailable");
}

} // namespace
