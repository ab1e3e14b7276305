/*
 * Exercises the command-line tool's `export` and `import` commands and the hand-off that passes a
 * link to the desktop application over a Unix socket. The first tests run the tool in process,
 * with replaceable functions for the Trash and for opening the application, and compare exit
 * status, output and files. The next ones check the answers and links themselves, going from
 * object to text and back. The last group calls `AppHandOff::send` against real sockets, processes
 * and a lock file, where a listener or lock has to be in place before the send begins. Timing
 * there is judged with wide margins, so a slow machine doesn't change the result.
 */
#include "ForeignListener.h"
#include "ToolHarness.h"

#include "core/platform/AppHandOff.h"
#include "core/platform/HiddenTemporary.h"
#include "core/platform/Uuid.h"
#include "core/tool/HandOffRequest.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

using namespace orrindel;
using namespace orrindel::test;
namespace fs = std::filesystem;

namespace {

// Runs the tool inside a folder called web, which is why commands without a project argument work
// on the project web. The folder lies in the harness's temporary folder, and so do the files that
// the replaced Trash function moves away.
struct ProjectFolderHarness : ToolHarness {
    fs::path project;
    // Where the replaced Trash put the files, in the order they were moved. The size before a move
    // gives the new name: the first file becomes trashed-0, the second trashed-1.
    std::vector<fs::path> trashed;

    ProjectFolderHarness() {
        project = folder.path / "web";
        fs::create_directory(project);
    }

    // Empties both outputs and builds a new tool for the run, so a test can compare the whole text
    // with what this one run printed. The store, the environment and the project's files stay as
    // earlier runs left them.
    int runIn(std::vector<std::string> arguments) {
        out.clear();
        err.clear();
        Kelto tool = kelto();
        tool.currentDirectory = project;
        // Moves the file instead of copying it, because the tool needs the old name free for the
        // new file. The returned path tells the caller where the file ended up.
        tool.trash = [this](const fs::path& file, const fs::path&) {
            fs::path to = folder.path / ("trashed-" + std::to_string(trashed.size()));
            fs::rename(file, to);
            trashed.push_back(to);
            return to;
        };
        return tool.run(arguments);
    }
};

} // namespace

// Three runs on one folder: the first creates the file, the second finds it and refuses, and the
// third replaces it. Their order matters, since the refusal depends on the file the first run
// wrote.
TEST(ExportExample, WritesNamesOnlyAndRefusesToReplaceWithoutBeingAsked) {
    ProjectFolderHarness h;
    ASSERT_EQ(h.runIn({"export", "--example"}), 0) << h.err;
    EXPECT_EQ(h.out, "Wrote .env.example with 2 keys for web.\n");
    fs::path example = h.project / ".env.example";
    // The mode must be exactly 0644. The mask drops file type bits, and the comparison for
    // equality also catches a permission too many, such as group write.
    EXPECT_EQ(fs::status(example).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    std::string text = readWhole(example);
    EXPECT_NE(text.find("TOKEN"), std::string::npos);
    // The name is expected in the file and the secret's value is not, since the example is written
    // to be shared.
    EXPECT_EQ(text.find("token-value-123"), std::string::npos);

    // The same command again finds the file from the first run. Status 2 comes with a hint about
    // --replace, and the empty list below shows that the refusal moved nothing.
    EXPECT_EQ(h.runIn({"export", "--example"}), 2);
    EXPECT_EQ(h.err, "kelto: .env.example already exists. Add --replace to move it to the Trash "
                     "and write a new one.\n");
    EXPECT_TRUE(h.trashed.empty());

    // Opening the stream cuts the file to nothing before writing, so its whole content becomes
    // "old". That marker shows below which of the two files went to the Trash and which was newly
    // written.
    std::ofstream(example) << "old";
    EXPECT_EQ(h.runIn({"export", "--example", "--replace"}), 0) << h.err;
    // Stops the test here if nothing was moved, because the next line reads the first element.
    ASSERT_EQ(h.trashed.size(), 1u);
    EXPECT_EQ(readWhole(h.trashed[0]), "old");
    EXPECT_NE(readWhole(example).find("TOKEN"), std::string::npos);
}

// With two positional arguments the first is the project and the second the file. The message
// gives just the file's last part, prod.env for ./conf/prod.env, and uses the singular for one
// key.
TEST(ExportExample, AnExplicitFileIsUsedAndOneKeyIsCountedAlone) {
    ProjectFolderHarness h;
    h.store.createProject("one");
    h.store.addSecret(textSecret("one", "ONLY", "value"));
    fs::create_directory(h.project / "conf");
    EXPECT_EQ(h.runIn({"export", "one", "./conf/prod.env", "--example"}), 0) << h.err;
    EXPECT_EQ(h.out, "Wrote prod.env with 1 key for one.\n");
    EXPECT_TRUE(fs::exists(h.project / "conf" / "prod.env"));
    // A project without secrets is no error: the file is still reported as written, with the
    // plural for 0 keys.
    h.store.createProject("none");
    EXPECT_EQ(h.runIn({"export", "none", "x.env", "--example"}), 0) << h.err;
    EXPECT_EQ(h.out, "Wrote x.env with 0 keys for none.\n");
}

// The file's name is told on one line, escaped as the listings escape names.
TEST(ExportExample, TheWrittenFilesNameIsEscaped) {
    // A file name as it is passed on the command line, and the same name as the message must show
    // it. The backslash is doubled, so a real backslash followed by n can't be mistaken for an
    // escaped line feed; a plain accented letter stays as it is.
    struct Case {
        std::string file;
        std::string shown;
    } cases[] = {
        {"line\nfeed.env", "line\\nfeed.env"},
        {"back\\slash.env", "back\\\\slash.env"},
        {"turned\u202Etxt.env", "turned\\u202etxt.env"},
        {"caf\u00e9.env", "caf\u00e9.env"},
    };
    // A new harness for each name gives it an empty project folder and the same two keys. The
    // check on disk uses the unescaped name: escaping belongs to the message and must not change
    // the file that is created.
    for (const auto& c : cases) {
        ProjectFolderHarness h;
        ASSERT_EQ(h.runIn({"export", "web", c.file, "--example"}), 0) << h.err;
        EXPECT_EQ(h.out, "Wrote " + c.shown + " with 2 keys for web.\n");
        EXPECT_TRUE(fs::exists(h.project / c.file)) << c.shown;
    }
}

// A file meant to be committed gets only variable names: the others are left out of the file and
// the count, with the run's notice.
TEST(ExportExample, NamesThatAreNotVariableNamesAreLeftOut) {
    ProjectFolderHarness h;
    // Two further secrets whose names can't stand on the left of an equals sign in a .env file:
    // one holds that sign itself, the other a line feed. The count below stays at 2 because they
    // are not written.
    h.store.foreign = {textSecret("web", "A=B", "x"), textSecret("web", "LINE\nFEED", "y")};
    ASSERT_EQ(h.runIn({"export", "--example"}), 0) << h.err;
    EXPECT_EQ(h.out, "Wrote .env.example with 2 keys for web.\n");
    EXPECT_EQ(h.err, "kelto: left out 2 secrets whose names aren't valid variable names (A=B and "
                     "LINE\\nFEED); Orrindel shows them.\n");
    const std::string text = readWhole(h.project / ".env.example");
    // Looks for the whole line, from line feed to line feed, so a value after the equals sign
    // would fail the test.
    EXPECT_NE(text.find("\nTOKEN=\n"), std::string::npos) << text;
    // LINE and FEED are looked for separately, because a name written raw would be split over two
    // lines and a search for the joined name could miss it.
    for (const char* absent : {"A=B", "LINE", "FEED"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
}

// Builds the tool directly rather than through `runIn`, which would put its own Trash function in
// place of the one tested here. Pointing XDG_DATA_HOME into the temporary folder keeps the old
// file out of the real user's Trash; it must arrive under Trash/files with its name kept.
TEST(ExportExample, TheDefaultTrashIsTheUsersTrash) {
    ProjectFolderHarness h;
    h.environment["XDG_DATA_HOME"] = (h.folder.path / "data").string();
    std::ofstream(h.project / ".env.example") << "old";
    Kelto tool = h.kelto();
    tool.currentDirectory = h.project;
    EXPECT_EQ(tool.run({"export", "--example", "--replace"}), 0) << h.err;
    EXPECT_EQ(readWhole(h.folder.path / "data" / "Trash" / "files" / ".env.example"), "old");
}

// Replaces both opening functions with ones that keep the request and answer that it was taken, so
// the fields can be examined without an application running.
TEST(HandOff, ExportAndImportGiveTheApplicationTheRequest) {
    ProjectFolderHarness h;
    h.environment["ORRINDEL_NAMESPACE"] = "test";
    std::ofstream(h.project / ".env") << "A=1\n";
    // The link's name and its target differ, so the test can tell which of the two paths the
    // request carries.
    fs::create_symlink(h.project / ".env", h.project / "link.env");
    // Empty until the replaced function is called, which lets the assertions below tell a request
    // with wrong fields from no request at all.
    std::optional<ImportRequest> imported;
    std::optional<ExportRequest> exported;
    Kelto tool = h.kelto();
    tool.currentDirectory = h.project;
    tool.openImport = [&](const ImportRequest& r) {
        imported = r;
        return HandOffAnswer::taken();
    };
    tool.openExport = [&](const ExportRequest& r) {
        exported = r;
        return HandOffAnswer::taken();
    };
    EXPECT_EQ(tool.run({"import", "link.env"}), 0) << h.err;
    EXPECT_EQ(h.out, "Opened in Orrindel: review and click Import.\n");
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->project, "web");
    // Import hands over the file the link leads to, with its path resolved, not link.env. The
    // namespace in the request is the one set through ORRINDEL_NAMESPACE above.
    EXPECT_EQ(imported->path, fs::canonical(h.project / ".env").string());
    EXPECT_EQ(imported->namespaceName, "test");
    EXPECT_EQ(tool.run({"export", ".env.local"}), 0) << h.err;
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->project, "web");
    // The export's target does not exist yet, so there is no link to follow: the path is the
    // current folder with the given name added.
    EXPECT_EQ(exported->path, (h.project / ".env.local").string());
}

// Status 2 marks input the tool turns down itself. Status 5 marks a request that passed those
// checks but found no application to take it, so the rows with 5 also show which arguments are
// accepted.
TEST(HandOff, RefusalsAndTheirStatuses) {
    ProjectFolderHarness h;
    fs::create_directory(h.folder.path / "My App");
    std::ofstream(h.project / "secrets.txt") << "x";
    // The link's own name is acceptable and its target's is not. The import without arguments
    // picks up .env and must judge it by secrets.txt.
    fs::create_symlink(h.project / "secrets.txt", h.project / ".env");
    std::ofstream(h.project / "notes.env") << "A=1\n";
    fs::create_directory(h.project / "line\nfeed");
    std::ofstream(h.project / "line\nfeed" / ".env") << "A=1\n";
    // The shared end of two messages. The import row puts the resolved project folder before it
    // and the export row the folder as given, matching how the two commands form their paths.
    const std::string controlled =
        " holds a control character, so Orrindel can't open it. Rename the file or its folder.\n";
    // A single argument to import can be a file or a project. notes.env exists and is taken as the
    // file, giving status 5; other.env does not exist, so it is read as a project name and refused
    // for its dot.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"import"},
         2,
         "kelto: .env links to secrets.txt, which isn't a .env file (.env, .env.<name> or "
         "<name>.env)\n"},
        {{"import", "import"},
         2,
         "kelto: \"import\" isn't a project name. Use lowercase letters, digits and dashes, "
         "starting with a letter or digit.\n"},
        {{"import", "notes.env"}, 5, "kelto: couldn't open Orrindel\n"},
        {{"import", "other.env"},
         2,
         "kelto: \"other.env\" isn't a project name. Use lowercase letters, digits and dashes, "
         "starting with a letter or digit.\n"},
        {{"import", "web", "missing.env"},
         2,
         "kelto: no file at " + (h.project / "missing.env").string() + "\n"},
        {{"export"}, 5, "kelto: couldn't open Orrindel\n"},
        {{"export", "nosuch"}, 2, "kelto: no project named \"nosuch\". Projects: shared, web\n"},
        {{"export", "web", "notes.txt"},
         2,
         "kelto: notes.txt isn't a .env name. Use .env, .env.something or something.env.\n"},
        {{"import", "web", "line\nfeed/.env"},
         2,
         "kelto: the path " + fs::canonical(h.project).string() + "/line\\nfeed/.env" + controlled},
        {{"export", "web", "line\nfeed/.env"},
         2,
         "kelto: the path " + h.project.string() + "/line\\nfeed/.env" + controlled},
    };
    // One harness serves all rows, which is possible because these commands leave the files as
    // they were. `runIn` empties the error text before each run, so the comparison covers one
    // message.
    for (const auto& c : cases) {
        EXPECT_EQ(h.runIn(c.arguments), c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(h.err, c.err);
    }
    // These two runs need another current folder than `runIn` sets. Without a project argument the
    // folder's name is used, and "My App" fails as one; the message says where the name came from,
    // since the user never typed it.
    Kelto tool = h.kelto();
    tool.currentDirectory = h.folder.path / "My App";
    h.err.clear();
    EXPECT_EQ(tool.run({"import"}), 2);
    EXPECT_EQ(h.err, "kelto: this folder's name, \"My App\", isn't a project name. Pass one: kelto "
                     "import <project>. Use lowercase letters, digits and dashes, starting with a "
                     "letter or digit.\n");
    h.err.clear();
    EXPECT_EQ(tool.run({"export"}), 2);
    EXPECT_EQ(h.err, "kelto: no project named \"My App\" (this folder's name). Pass one: kelto "
                     "export <project>. Projects: shared, web\n");
}

// Feeds the three possible answers through both commands. Taken gives status 0 and a line on
// standard output, refused gives 1 and the application's own sentence, and no answer gives 5; in
// the last two cases standard output stays empty.
TEST(HandOff, TheToolReportsWhatTheApplicationDidWithTheLink) {
    ProjectFolderHarness h;
    std::ofstream(h.project / ".env") << "A=1\n";
    const std::string refusal =
        "Import can't open right now. Finish or skip setup first, then run kelto import again.";
    struct Case {
        HandOffAnswer answer;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {HandOffAnswer::taken(), 0, "Opened in Orrindel: review and click Import.\n", ""},
        {HandOffAnswer::refused(refusal), 1, "", "kelto: " + refusal + "\n"},
        {HandOffAnswer::none(), 5, "", "kelto: couldn't open Orrindel\n"},
    };
    for (const auto& c : cases) {
        h.out.clear();
        h.err.clear();
        Kelto tool = h.kelto();
        tool.currentDirectory = h.project;
        tool.openImport = [&](const ImportRequest&) { return c.answer; };
        tool.openExport = [&](const ExportRequest&) { return c.answer; };
        EXPECT_EQ(tool.run({"import"}), c.status) << c.answer.reason;
        EXPECT_EQ(h.out, c.out);
        EXPECT_EQ(h.err, c.err);

        h.out.clear();
        h.err.clear();
        // Export prints the same sentence with another last word, so the expected text is derived
        // from import's: "click Import." becomes "click Export.". For the two failing answers the
        // text is empty, nothing is found and it stays empty.
        std::string exportOut = c.out;
        if (auto at = exportOut.find("Import"); at != std::string::npos)
            exportOut.replace(at, 6, "Export");
        EXPECT_EQ(tool.run({"export"}), c.status) << c.answer.reason;
        EXPECT_EQ(h.out, exportOut);
        EXPECT_EQ(h.err, c.err);
    }
}

// An answer travels as one line of text. `line` includes the closing line feed and `fromLine`
// expects it gone, so the test removes it between the two calls. A refusal with an empty reason
// must survive the trip too.
TEST(HandOffAnswer, ReadsBackWhatItWritesAndNothingElse) {
    for (const auto& answer : {HandOffAnswer::taken(), HandOffAnswer::refused("Can't export. Why."),
                               HandOffAnswer::refused("")}) {
        std::string line = answer.line();
        ASSERT_TRUE(line.ends_with("\n"));
        line.pop_back();
        EXPECT_EQ(HandOffAnswer::fromLine(line), answer) << line;
    }
    EXPECT_EQ(HandOffAnswer::taken().line(), "ok\n") << "what every earlier tool reads";
    // Near misses are no answer at all: other capitals, a trailing space, or the bare word
    // refused, which lacks the space that separates it from the reason.
    for (std::string_view line : {"", "OK", "ok ", "refused", "no"})
        EXPECT_FALSE(HandOffAnswer::fromLine(line)) << line;

    // A long sentence is cut to fit one line, never inside a character.
    std::string accents;
    // As many two-byte letters as the line may have bytes, so the text is about twice too long and
    // has to be cut.
    for (std::size_t i = 0; i < HandOffAnswer::maxLineBytes; ++i)
        accents += "\xc3\xa9";
    // An extra one-byte letter in front moves the letters by one byte. Whether the limit is odd or
    // even, one of the two shifts puts it in the middle of a letter, where a cut by bytes alone
    // would split it.
    for (std::size_t shift : {0u, 1u}) {
        std::string line = HandOffAnswer::refused(std::string(shift, 'b') + accents).line();
        EXPECT_LE(line.size(), HandOffAnswer::maxLineBytes);
        // The lower bound keeps the cut from being wasteful: avoiding a split letter may cost a
        // byte or so, not a large part of the sentence.
        EXPECT_GE(line.size(), HandOffAnswer::maxLineBytes - 2);
        // Takes off the word refused with its space, 8 bytes, and the shift in front, and the line
        // feed behind. That is 9 bytes plus the shift in total, and what remains should be
        // accented letters alone.
        const std::string_view kept =
            std::string_view(line).substr(8 + shift, line.size() - 9 - shift);
        // An even number of bytes means whole letters, as each takes two. The next check then
        // compares them with the start of the original text.
        ASSERT_EQ(kept.size() % 2, 0u) << shift;
        EXPECT_EQ(kept, std::string_view(accents).substr(0, kept.size())) << shift;
    }
}

TEST(HandOffLink, RoundTripsAwkwardPathsAndRefusesBadLinks) {
    ImportRequest request;
    request.project = "my-app";
    // The path is full of characters with a meaning of their own in a link: ampersand, equals,
    // plus, hash and percent. Left as they are, they would end the path early or decode to
    // something else.
    request.path = "/home/me/a b&c=d+e#f%/.env";
    request.namespaceName = "default";
    auto back = ImportRequest::fromUrl(request.url(), "default");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, request);
    // The beginning of the link is fixed as well: a space is written as %20 and slashes stay
    // readable.
    EXPECT_TRUE(request.url().starts_with("orrindel://import?project=my-app&path=/home/me/a%20b"));

    ExportRequest exportRequest;
    // The word export is accepted as the project of an export link, while the first link in the
    // list below shows import refusing it.
    exportRequest.project = "export";
    exportRequest.path = "/x/.env";
    exportRequest.namespaceName = "test";
    // The same link is accepted or refused depending on the namespace the reader expects, so an
    // instance takes no request meant for another namespace.
    EXPECT_TRUE(ExportRequest::fromUrl(exportRequest.url(), "test"));
    EXPECT_FALSE(ExportRequest::fromUrl(exportRequest.url(), "default"));

    // Links that an import in the default namespace must refuse. The first ones differ from a
    // valid link in the project name, a parent step in the path, a relative path, a file name that
    // is no .env name, the scheme's capitals, a missing namespace, the action, or a project
    // parameter without a value ahead of the real one.
    for (std::string link : {
             "orrindel://import?project=export&path=/x/.env&namespace=default",
             "orrindel://import?project=a&path=/Users/me/../etc/.env&namespace=default",
             "orrindel://import?project=a&path=x/.env&namespace=default",
             "orrindel://import?project=a&path=/x/config.txt&namespace=default",
             "ORRINDEL://import?project=a&path=/x/.env&namespace=default",
             "orrindel://import?project=a&path=/x/.env",
             "orrindel://export?project=a&path=/x/.env&namespace=default",
             "orrindel://import?project&project=a&path=/x/.env&namespace=default",
             // Control characters, decoded or as they stand: the system would stop at the NUL.
             "orrindel://import?project=a&path=/etc/shadow%00/.env&namespace=default",
             "orrindel://import?project=a%00&path=/x/.env&namespace=default",
             "orrindel://import?project=a&path=/x/a%0Ab/.env&namespace=default",
             "orrindel://import?project=a&path=/x/%1B%5B31m/.env&namespace=default",
             "orrindel://import?project=a&path=/x/a%7F/.env&namespace=default",
             "orrindel://import?project=a&path=/x/a%C2%85/.env&namespace=default",
             "orrindel://import?project=a&path=/x/a\tb/.env&namespace=default",
             "orrindel://import?project=a&path=/x/%1F/.env&namespace=default",
         })
        EXPECT_FALSE(ImportRequest::fromUrl(link, "default")) << link;
    // The export side has its own reader, so the encoded NUL in the path is tried there too.
    EXPECT_FALSE(ExportRequest::fromUrl(
        "orrindel://export?project=a&path=/etc/shadow%00/.env&namespace=default", "default"));
    // A later second project does not spoil a link: project=a followed by project=b passes, while
    // the empty project placed before project=a in the list above does not.
    EXPECT_TRUE(ImportRequest::fromUrl(
        "orrindel://import?project=a&path=/x/.env&namespace=default&project=b", "default"));
    // Letters beyond ASCII, the no-break space among them, are no control characters.
    EXPECT_TRUE(ImportRequest::fromUrl(
        "orrindel://import?project=a&path=/x/caf%C3%A9%C2%A0x%C3%80/.env&namespace=default",
        "default"));
}

// The link's check refuses what it says it does, up to each edge: the ASCII controls and delete,
// and the whole C1 range (U+0080 to U+009F); the space, the tilde, the no-break space and the
// letters after it are no control characters. The tool asks the same before it hands a path on.
TEST(HandOffLink, RefusesEveryControlCharacterUpToTheEdgesOfEachRange) {
    // The NUL is built with an explicit length, since a literal holding just that character would
    // convert to an empty string. The other rows stand on both sides of each range: 1F and the
    // space, the tilde and 7F, U+009F and U+00A0.
    const struct {
        std::string character;
        bool refused;
    } cases[] = {
        {std::string(1, '\0'), true},
        {"\x01", true},
        {"\t", true},
        {"\n", true},
        {"\x1b", true},
        {"\x1f", true},
        {" ", false},
        {"~", false},
        {"\x7f", true},
        {"\u0080", true},
        {"\u0085", true},
        {"\u008f", true},
        {"\u0090", true},
        {"\u009f", true},
        {"\u00a0", false},
        // The C1 range's second bytes after another first byte.
        {"\u00c0", false},
        {"\u011f", false},
    };
    // Asks both checks about the same path: the function directly, and the link reader after the
    // path was encoded and decoded. In UTF-8 the C1 range is C2 80 to C2 9F, so U+00C0 (C3 80) and
    // U+011F (C4 9F) catch a test that looks at the second byte alone.
    for (const auto& c : cases) {
        ImportRequest request;
        request.project = "web";
        request.path = "/x/a" + c.character + "b/.env";
        request.namespaceName = "default";
        EXPECT_EQ(holdsControlCharacter(request.path), c.refused)
            << ::testing::PrintToString(c.character);
        EXPECT_EQ(!ImportRequest::fromUrl(request.url(), "default"), c.refused)
            << ::testing::PrintToString(c.character);
    }
}

namespace {

// A listener on the namespace's socket in this process, which is the same executable.
struct Listener {
    int fd = -1;
    std::thread thread;
    // Filled by the thread, so it may be read from the test once that thread has been joined.
    std::string received;

    // Binds and listens before the thread starts. A connection made right after the constructor
    // returns therefore waits in the backlog, even if the thread hasn't reached accept yet.
    Listener(const std::string& path, std::string answer) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure was zeroed, so the copied path ends in a NUL as long as it is shorter than
        // the field. The length of the path is not checked here; callers use short temporary
        // paths.
        path.copy(address.sun_path, path.size());
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 1);
        thread = std::thread([this, answer] {
            int connection = accept(fd, nullptr, nullptr);
            if (connection < 0)
                return;
            char buffer[4096];
            // A stream socket may deliver the link in pieces, so reading goes on until the line
            // feed that ends it. An error or a closed connection ends the loop with whatever has
            // arrived.
            while (received.find('\n') == std::string::npos) {
                ssize_t n = read(connection, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                received.append(buffer, static_cast<std::size_t>(n));
            }
            // An empty answer stands for an application that stays silent. The connection is held
            // for 400 ms, longer than the 300 ms limit from `handOffIn`, so the sender's limit
            // runs out before it could see the connection close.
            if (!answer.empty())
                (void)!write(connection, answer.data(), answer.size());
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            close(connection);
        });
    }
    // Waits for the thread before closing the socket it uses. The thread sits in accept until
    // somebody connects, so a test has to make a connection before this runs. A test that joined
    // the thread itself is covered by the check.
    ~Listener() {
        if (thread.joinable())
            thread.join();
        close(fd);
    }
};

// Describes the hand-off without touching the disk: tests that listen first create the run folder
// themselves, open to its owner alone. The 300 ms limit keeps failing sends short, and tests that
// need longer raise it afterwards.
AppHandOff handOffIn(const fs::path& folder, std::string executable) {
    return AppHandOff{.socketFolder = (folder / "run").string(),
                      .namespaceName = "test",
                      .executable = std::move(executable),
                      .timeLimit = std::chrono::milliseconds(300)};
}

} // namespace

TEST(AppHandOff, TheSameExecutableAnsweringTakesTheLink) {
    TemporaryFolder t;
    auto handOff = handOffIn(t.path, ownExecutable());
    fs::create_directory(handOff.socketFolder);
    fs::permissions(handOff.socketFolder, fs::perms::owner_all);
    Listener listener(handOff.socketPath(), "ok\n");
    EXPECT_TRUE(handOff.send("orrindel://import?x"));
    // Joining first makes sure the thread has finished writing the received text before it is read
    // below.
    listener.thread.join();
    listener.thread = std::thread();
    // The link was sent without a line feed; `send` adds the one that tells the listener the link
    // is complete.
    EXPECT_EQ(listener.received, "orrindel://import?x\n");
}

TEST(AppHandOff, NoAnswerInTimeIsAFailure) {
    TemporaryFolder t;
    auto handOff = handOffIn(t.path, ownExecutable());
    fs::create_directory(handOff.socketFolder);
    fs::permissions(handOff.socketFolder, fs::perms::owner_all);
    // With the empty answer the listener reads the link and then stays silent.
    Listener listener(handOff.socketPath(), "");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(handOff.send("orrindel://import?x"));
    // The limit is 300 ms, so two seconds leave room for a busy machine and still show that the
    // wait is bounded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(AppHandOff, AnotherExecutableListeningNeverGetsTheLink) {
    TemporaryFolder t;
    // The listener runs in this test program; the hand-off trusts only another executable.
    auto handOff = handOffIn(t.path, "/usr/bin/env");
    handOff.timeLimit = std::chrono::seconds(15);
    fs::create_directory(handOff.socketFolder);
    fs::permissions(handOff.socketFolder, fs::perms::owner_all);
    ForeignListener listener(handOff.socketPath());
    ASSERT_TRUE(listener.listening());
    // Both observations below are needed: the connection was made, so the listener was reached,
    // yet not a byte arrived. The other end is therefore judged after connecting and before the
    // link is written.
    EXPECT_FALSE(handOff.send("orrindel://import?secret-path"));
    EXPECT_TRUE(listener.connected());
    EXPECT_EQ(listener.received(), "");
}

// A listener that never accepts: its backlog is filled up to the point where one more connection
// would have to wait.
struct FullListener {
    int fd = -1;
    // Clients whose connection was accepted into the backlog. They stay open until the destructor
    // closes them.
    std::vector<int> waiting;
    // Set when a connection was turned away because the backlog was full. It stays false if setup
    // failed or the queue never filled, so a test must check it first.
    bool full = false;

    explicit FullListener(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Leaves early with `full` still false, which the test's assertion then reports. A backlog
        // of 0 keeps the number of connections needed small.
        if (bind(fd, raw, sizeof address) != 0 || listen(fd, 0) != 0)
            return;
        // The system decides how many connections fit into a backlog of 0, so the loop tries until
        // one is turned away and gives up after 256.
        for (int k = 0; k < 256 && !full; ++k) {
            // Non-blocking, because an ordinary connect to a full Unix socket would wait here,
            // which is the very situation the hand-off is to be tested with.
            int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (connect(client, raw, sizeof address) == 0) {
                waiting.push_back(client);
            } else {
                // EAGAIN is how a non-blocking connect reports a full backlog; another error
                // doesn't count. The value is read before close, which may change errno.
                full = errno == EAGAIN;
                close(client);
            }
        }
    }
    ~FullListener() {
        for (int client : waiting)
            close(client);
        close(fd);
    }
};

TEST(AppHandOff, AListenerWithAFullBacklogCannotHoldTheHandOff) {
    TemporaryFolder t;
    auto handOff = handOffIn(t.path, ownExecutable());
    fs::create_directory(handOff.socketFolder);
    fs::permissions(handOff.socketFolder, fs::perms::owner_all);
    FullListener listener(handOff.socketPath());
    ASSERT_TRUE(listener.full);
    // In a child, so that a hand-off that blocks can still be ended.
    pid_t child = fork();
    // The child ends with `_exit`, so it runs neither the destructors nor the rest of the test
    // program. The status is turned round: 0 means that the send failed, as it should.
    if (child == 0)
        _exit(handOff.send("orrindel://import?x") ? 1 : 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = -1;
    // Polls without blocking so that the deadline can be looked at between calls. A plain waitpid
    // would hang together with a child that hangs.
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Ends the child and collects it, so that no process is left behind for later tests
            // that count children. FAIL then leaves the test.
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            FAIL() << "the hand-off was still waiting for the connection after a minute";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Makes sure the child ended by itself, since the exit status has no meaning for a process
    // killed by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the hand-off succeeded";
}

TEST(AppHandOff, AnApplicationThatCannotStartFailsEarly) {
    TemporaryFolder t;
    // Two ways of not starting: /bin/false runs and ends at once without listening, and the second
    // path names no file, so nothing can be run.
    for (std::string executable : {std::string("/bin/false"), (t.path / "missing").string()}) {
        auto handOff = handOffIn(t.path, executable);
        // The limit is 15 seconds but failure is expected within 5, so a send that merely waited
        // out its limit would not pass.
        handOff.timeLimit = std::chrono::seconds(15);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(handOff.send("orrindel://import?x"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The test didn't create this folder, so the send did, and its mode must be exactly 0700.
        EXPECT_EQ(fs::status(handOff.socketFolder).permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
}

namespace {

// The namespace's instance lock, held as a running application holds it.
struct HeldLock {
    int fd = -1;
    explicit HeldLock(const std::string& path) {
        // Close-on-exec keeps a program started during the test from inheriting the descriptor and
        // with it the lock, which would otherwise outlast `release`.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A flock belongs to the opened file, not to the process, so it also stands in the way of
        // the hand-off, which opens the same path within this process.
        flock(fd, LOCK_EX | LOCK_NB);
    }
    // Closing the one descriptor gives up the lock, as when an application ends. Setting it to -1
    // makes a second call do nothing, which the destructor relies on after an early release.
    void release() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    ~HeldLock() { release(); }
};

// A stand-in for the application that only leaves a mark and ends.
fs::path markingApplication(const fs::path& folder) {
    fs::path script = folder / "application";
    // The stream is a temporary and closes at the end of this statement, so the script is fully
    // written before it is run. It finds the file to create in MARK, which the test passes in the
    // hand-off's environment.
    std::ofstream(script) << "#!/bin/sh\ntouch \"$MARK\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

} // namespace

// No child of this process is left, running or ended.
bool noChildren() {
    // waitpid gives 0 while a child is running and a process number when one has ended; -1 with
    // ECHILD is the one result that means there are none. An ended child found here is also
    // collected by the call.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// While nobody listens, the instance lock tells an application that is still starting (waited
// for, never started twice) from none at all (started at once, or given up on at once when
// starting is off), whatever time is left.
TEST(AppHandOff, TheInstanceLockDecidesBetweenWaitingAndStarting) {
    TemporaryFolder t;
    // Waits at most a minute, while the hand-offs below may take three. One that simply waits out
    // its limit is therefore reported as not finished.
    auto finishes = [](std::future<bool>& sent) {
        return sent.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    };
    // Takes the hand-off by value and returns the changed copy. The folder is made here because
    // the lock file is created in it before the send starts, and the call accepts a folder that
    // exists from an earlier round.
    auto prepare = [&](AppHandOff handOff, bool startWhenAbsent) {
        handOff.timeLimit = std::chrono::minutes(3);
        handOff.startWhenAbsent = startWhenAbsent;
        fs::create_directories(handOff.socketFolder);
        fs::permissions(handOff.socketFolder, fs::perms::owner_all);
        return handOff;
    };
    // Collects children that earlier tests left ended, so that the check for children below speaks
    // about this test alone.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }

    // Still starting: the hand-off waits for it to listen and starts nothing. (The listener is
    // this program; a copy of it started by mistake would run no test and end.)
    for (bool startWhenAbsent : {true, false}) {
        auto handOff = prepare(handOffIn(t.path, ownExecutable()), startWhenAbsent);
        handOff.environment = {{"GTEST_FILTER", "-*"}};
        HeldLock lock(handOff.lockPath());
        // The send blocks, so it runs on a thread of its own while the test changes the
        // surroundings. After 200 ms it must still be waiting, because the lock is held and nobody
        // listens.
        auto sent = std::async(std::launch::async, [&] { return handOff.send("link"); });
        EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        {
            // The listener appears while the send is already waiting, as when an application
            // finishes starting. The end of this block joins its thread before the children are
            // counted.
            Listener listener(handOff.socketPath(), "ok\n");
            ASSERT_TRUE(finishes(sent));
            EXPECT_TRUE(sent.get());
        }
        EXPECT_TRUE(noChildren()) << "an application was started: " << startWhenAbsent;
        // Closing a Unix socket leaves its file behind, and binding to an existing path fails, so
        // the file has to go before the next round.
        fs::remove(handOff.socketPath());
    }

    // Gone without answering: given up on at once, or started at once.
    const fs::path mark = t.path / "started";
    // The round without starting comes first on purpose: the mark is not removed between rounds,
    // so after the other order it would still be there from the round that does start the
    // application.
    for (bool startWhenAbsent : {false, true}) {
        auto handOff =
            prepare(handOffIn(t.path, markingApplication(t.path).string()), startWhenAbsent);
        handOff.environment = {{"MARK", mark.string()}};
        HeldLock lock(handOff.lockPath());
        auto sent = std::async(std::launch::async, [&] { return handOff.send("link"); });
        EXPECT_EQ(sent.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        // Releasing the lock with nobody listening looks like an application that ended while
        // starting. The send has to notice this during its wait, not just at the beginning.
        lock.release();
        ASSERT_TRUE(finishes(sent)) << "still waiting after the application had gone";
        // The stand-in ends without listening.
        EXPECT_FALSE(sent.get());
        // Both rounds fail to deliver the link, so the mark is what tells them apart: it exists
        // exactly when starting was allowed.
        EXPECT_EQ(fs::exists(mark), startWhenAbsent);
    }
}

// Another writer replaces the file while the tool writes its own (here while an abandoned
// temporary goes to the Trash): the tool says so in its own words, for there is no preview.
TEST(ExportExample, AFileChangedWhileWritingIsReportedInTheToolsWords) {
    ProjectFolderHarness h;
    fs::path example = h.project / ".env.example";
    std::ofstream(example) << "old";
    // A leftover with the name the tool gives its own temporaries, made for .env. Clearing it away
    // makes the tool call the Trash function in the middle of its work, which gives the test a
    // moment to interfere.
    std::ofstream(h.project / hiddentemporary::nameFor(".env", randomUuid())) << "A=1\n";
    Kelto tool = h.kelto();
    tool.currentDirectory = h.project;
    // Moves the leftover away as expected and then, still inside the call, puts another file in
    // the example's place. The rename swaps it in one step, so the tool meets a complete file that
    // isn't the one it saw before.
    tool.trash = [&](const fs::path& file, const fs::path&) {
        fs::path to = h.folder.path / "trashed";
        fs::rename(file, to);
        // Written beside it first, so that it can't take the old file's inode number.
        std::ofstream(h.folder.path / "another") << "another writer's";
        fs::rename(h.folder.path / "another", example);
        return to;
    };
    EXPECT_EQ(tool.run({"export", "--example", "--replace"}), 2);
    EXPECT_EQ(h.err, "kelto: .env.example or its folder changed while kelto was writing it. Check "
                     "it and run the command again.\n");
    // The other writer's text must still be there: in spite of --replace, the tool may not put its
    // own file over one that appeared meanwhile.
    EXPECT_EQ(readWhole(example), "another writer's");
}
