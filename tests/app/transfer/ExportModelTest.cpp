/*
 * Drives the model's export area against real files and real git, with a fake authenticator,
 * clipboard and clock. An export to .env opens as a pending session, waits for git's answer, asks
 * the owner and only then writes, leaving a summary behind. Approving before git has answered is
 * refused, so tests first run the event loop until gitChecking clears. The other tests cover links
 * from kelto export, copies as .env lines, and example files, which list names without values.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ExportTexts.h"
#include "core/files/FreedesktopTrash.h"
#include "core/files/GitRunner.h"
#include "core/tool/Environment.h"
#include "core/tool/HandOffRequest.h"
#include "core/tool/Kelto.h"
#include "tests/support/AnotherDriveFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

// Runs the Qt event loop in turns of at most 20 ms, because the results waited for arrive while
// events are processed. After 60 seconds it gives up, but `done` is asked once more, so the result
// tells whether the condition holds and not whether time ran out.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Missing parent folders are created first, and the text of an existing file is replaced.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The mask drops the file type, so the result compares directly with a mode such as 0600. If stat
// fails, the test is marked failed and the zeroed status gives 0.
mode_t modeOf(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

// Runs git the way the application does.
void git(const fs::path& folder, const std::vector<std::string>& arguments) {
    const auto ran = GitProcess::run(arguments, folder, std::nullopt, {}, 60.0);
    // ASSERT leaves only this helper: the calling test is marked failed but goes on.
    ASSERT_TRUE(ran);
    ASSERT_EQ(ran->status, 0) << ran->output;
}

// The link is built by ExportRequest itself, so the tests don't repeat its encoding. The namespace
// defaults to the one the model under test accepts; another one makes the link fail.
std::string exportLink(const std::string& project, const std::string& path,
                       const std::string& space = "test") {
    ExportRequest request;
    request.project = project;
    request.path = path;
    request.namespaceName = space;
    return request.url();
}

// Starts each test with setup done and the project my-app in the store. Its three text keys go
// into a .env and its file secret doesn't, so messages count 3 keys for an export or copy and 4
// for an example, which lists the file secret's name too.
class ExportFlows : public ModelFixture {
  public:
    ExportFlows() {
        setupDoneBefore();
        fs::create_directories(folderOfApp());
        // my-app: three text keys and a file secret.
        for (const char* name : {"API_KEY", "DB_URL", "PORT"})
            addSecret("my-app", name);
        addFileSecret("my-app", "CERT", "cert.pem", "-----BEGIN-----");
        // A key of another project, there to show that an export of my-app doesn't take it along.
        addSecret("shared", "SHARED_ONLY");
    }

    fs::path folderOfApp() const { return home() / "code" / "my-app"; }
    fs::path envFile() const { return folderOfApp() / ".env"; }
    fs::path trashData() const { return fs::path(folder.path().toStdString()) / "data"; }

    // Puts the Trash into the fixture's folder, where a test can look for a replaced file and the
    // user's own Trash stays untouched. The hook is set before loadedModel() is called, and it
    // holds its path by value.
    AppModel& exportingModel() {
        trashFile = [data = trashData()](const fs::path& file, const fs::path& cameFrom) {
            return FreedesktopTrash(data).moveToTrash(file, cameFrom);
        };
        return loadedModel();
    }
    // Opens the export of my-app to its .env and waits for git's answer.
    const ExportSession& openExport(AppModel& m, const fs::path& file) {
        m.exportArea().startExport("my-app", file);
        EXPECT_TRUE(m.exportArea().pendingExport());
        // The session itself is part of the condition, because reading gitChecking from an empty
        // optional would be undefined.
        EXPECT_TRUE(waitFor([&] {
            return m.exportArea().pendingExport() && !m.exportArea().pendingExport()->gitChecking;
        }));
        // This refers to the session the model holds, so a test that compares it with a later
        // state has to take a copy.
        return *m.exportArea().pendingExport();
    }
    // Changes the store directly, not through the model, as if someone else had renamed the key
    // while an export was open. The value stays the same, so only the set of names differs. `from`
    // must exist in my-app, since the lookup is dereferenced unchecked.
    void rename(const std::string& from, const std::string& to) {
        Secret secret = *memory->secret("my-app", from);
        memory->deleteSecret("my-app", from);
        secret.name = to;
        memory->addSecret(secret);
    }
    // Returns what the completion was told, or nothing if it hasn't run when approveExport
    // returns. The callback writes to a local variable, so this helper is only for answers given
    // at once: with holdAnswers set, a later answer would write to a variable that is gone. Such
    // tests call approveExport themselves.
    std::optional<bool> approve(AppModel& m) {
        std::optional<bool> written;
        m.exportArea().approveExport([&](bool ok) { written = ok; });
        return written;
    }
};

TEST_F(ExportFlows, ExportsTheProjectsOwnKeysAfterAFreshAuthentication) {
    git(folderOfApp(), {"init", "-q"});
    auto& m = exportingModel();
    m.exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(m.exportArea().pendingExport());
    // Git's answer can't have arrived yet, as no events have run since the export was opened. An
    // approval in this state is refused before the owner is asked, so the authenticator records no
    // reason.
    EXPECT_TRUE(m.exportArea().pendingExport()->gitChecking);
    EXPECT_EQ(m.exportArea().pendingExport()->git, GitStatus::unknown);
    EXPECT_FALSE(m.canStartExport());
    EXPECT_EQ(approve(m), false) << "not while git is asked";
    EXPECT_TRUE(authenticator->reasons.empty());

    ASSERT_TRUE(waitFor([&] { return !m.exportArea().pendingExport()->gitChecking; }));
    // Refers to the model's own session, so it isn't read after the successful approval below,
    // which removes that session.
    const ExportSession& session = *m.exportArea().pendingExport();
    EXPECT_EQ(ExportTexts::keyCount(session.plan), "3 keys");
    // The file secret is reported as left out and isn't part of the 3 keys.
    EXPECT_EQ(session.plan.omissions,
              (std::vector<ExportOmission>{{"CERT", ExportOmission::Reason::fileSecret}}));
    EXPECT_EQ(session.git, GitStatus::notIgnored);
    // The leading slash ties the rule to the repository's root, which here is the file's own
    // folder.
    EXPECT_EQ(session.gitignoreRule, "/.env");
    EXPECT_FALSE(session.destination.existing);

    // The unlock of revealed values doesn't count: every export asks again.
    m.editingArea().unlocker().authenticate("reveal", [](bool) {});
    // Forgets the prompt for revealing, so the comparison below sees only what the export asks.
    authenticator->reasons.clear();
    EXPECT_EQ(approve(m), true);
    EXPECT_EQ(authenticator->reasons,
              std::vector<std::string>{"export 3 keys from my-app to ~/code/my-app/.env"});
    EXPECT_FALSE(m.exportArea().pendingExport());
    EXPECT_FALSE(m.exportArea().exportApproving());
    const std::string text = readFile(envFile());
    // A value with spaces is written in single quotes, whereas a plain one such as 8080 goes
    // without.
    EXPECT_NE(text.find("API_KEY='value of API_KEY'"), std::string::npos) << text;
    EXPECT_EQ(text.find("SHARED_ONLY"), std::string::npos) << "shared isn't exported";
    // The file holds values in plain text, so only its owner may read or write it.
    EXPECT_EQ(modeOf(envFile()), 0600);

    ASSERT_TRUE(m.exportArea().exportSummary());
    EXPECT_EQ(m.exportArea().exportSummary()->title, "Exported 3 keys");
    EXPECT_EQ(m.exportArea().exportSummary()->message,
              "~/code/my-app/.env holds them in plain text. Delete it "
              "when you no longer need it.");
    EXPECT_FALSE(m.alert()) << "the summary waits until the sheet has gone: "
                            << (m.alert() ? m.alert()->message : "");
    // Moves the summary into the alert: afterwards the alert is set and the summary is empty.
    m.exportArea().presentExportSummary();
    ASSERT_TRUE(m.alert());
    EXPECT_EQ(m.alert()->title, "Exported 3 keys");
    EXPECT_FALSE(m.exportArea().exportSummary());

    authenticator->reasons.clear();
    // The file exists by now, so this is a replacement. Only the number of prompts matters here.
    openExport(m, envFile());
    approve(m);
    ASSERT_EQ(authenticator->reasons.size(), 1u) << "a second export asks again";
}

// The summary says "it" of one exported key and "them" of more.
TEST_F(ExportFlows, TheSummaryAgreesWithTheNumberOfKeys) {
    const struct Case {
        std::string project;
        std::vector<std::string> names;
        std::string title, message;
    } cases[] = {
        {"solo",
         {"ONLY"},
         "Exported 1 key",
         "~/code/solo/.env holds it in plain text. Delete it when you no longer need it."},
        {"pair",
         {"FIRST", "SECOND"},
         "Exported 2 keys",
         "~/code/pair/.env holds them in plain text. Delete it when you no longer need it."},
    };
    // All keys are in the store before the model is loaded.
    for (const auto& c : cases)
        for (const auto& name : c.names)
            addSecret(c.project, name);
    auto& m = exportingModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        const fs::path file = home() / "code" / c.project / ".env";
        fs::create_directories(file.parent_path());
        m.exportArea().startExport(c.project, file);
        // Waits here because openExport() only opens my-app.
        ASSERT_TRUE(waitFor([&] {
            return m.exportArea().pendingExport() && !m.exportArea().pendingExport()->gitChecking;
        }));
        ASSERT_EQ(approve(m), true);
        ASSERT_TRUE(m.exportArea().exportSummary());
        EXPECT_EQ(m.exportArea().exportSummary()->title, c.title);
        EXPECT_EQ(m.exportArea().exportSummary()->message, c.message);
        // Presenting takes the summary away and the next line clears the alert, so the next
        // project starts without either.
        m.exportArea().presentExportSummary();
        m.setAlert(std::nullopt);
    }
}

TEST_F(ExportFlows, ARefusedAuthenticationChangesNothing) {
    auto& m = exportingModel();
    // A copy, so that the session after the refusal can be compared with the one before it.
    const ExportSession session = openExport(m, envFile());
    authenticator->answer = false;
    EXPECT_EQ(approve(m), false);
    EXPECT_FALSE(fs::exists(envFile()));
    EXPECT_EQ(m.exportArea().pendingExport(), session);
    EXPECT_FALSE(m.exportArea().exportApproving());
    EXPECT_FALSE(m.exportArea().exportSummary());
}

TEST_F(ExportFlows, AFileThatAppearedIsShownThenReplacedThroughTheTrash) {
    auto& m = exportingModel();
    openExport(m, envFile());
    // Written after the export was opened, so the session still says that nothing is there. The
    // first approval notices the difference, leaves the file alone and updates the session; the
    // second one agrees to what is now shown and may replace it.
    writeFile(envFile(), "OLD=1\n");

    EXPECT_EQ(approve(m), false);
    ASSERT_TRUE(m.exportArea().pendingExport());
    EXPECT_EQ(m.exportArea().pendingExport()->problem,
              "This changed since you opened it. Check it and export again.");
    EXPECT_TRUE(m.exportArea().pendingExport()->destination.existing);
    EXPECT_EQ(readFile(envFile()), "OLD=1\n");

    authenticator->reasons.clear();
    EXPECT_EQ(approve(m), true);
    ASSERT_EQ(authenticator->reasons.size(), 1u);
    // The prompt says "replace" and names the file first, where a new file gets "export ... to".
    EXPECT_EQ(authenticator->reasons[0], "replace ~/code/my-app/.env with 3 keys from my-app");
    EXPECT_NE(readFile(envFile()).find("PORT="), std::string::npos);
    // A FreeDesktop Trash keeps the item under files and, under info, a .trashinfo of the same
    // name that records where it came from.
    EXPECT_EQ(readFile(trashData() / "Trash" / "files" / ".env"), "OLD=1\n");
    const std::string info = readFile(trashData() / "Trash" / "info" / ".env.trashinfo");
    EXPECT_NE(info.find("Path=" + envFile().string()), std::string::npos) << info;
}

// The model's own Trash, which the application uses, sends a file on another drive than the home
// Trash to that drive's Trash, as file managers do.
TEST_F(ExportFlows, AReplaceOnAnotherDriveSendsTheOldFileToThatDrivesTrash) {
    const char* userHome = std::getenv("HOME");
    // Needs a folder on another drive than the home folder. Where the machine offers none,
    // missing() holds the reason and the test is skipped.
    test::AnotherDriveFolder drive(userHome ? userHome : "/");
    if (!drive.missing().empty())
        GTEST_SKIP() << drive.missing();
    const fs::path file = drive / "my app" / ".env";
    // The file is there before the export opens, so the session already shows it and the first
    // approval goes through.
    writeFile(file, "OLD=1\n");
    // Calls loadedModel() and not exportingModel(), which would put the fixture's Trash in place
    // of the model's own.
    auto& m = loadedModel();
    openExport(m, file);
    EXPECT_EQ(approve(m), true);
    EXPECT_FALSE(m.alert());
    EXPECT_NE(readFile(file).find("PORT="), std::string::npos);
    // A drive's own Trash records paths relative to the top of the drive and percent-encoded,
    // hence %20 for the space in "my app".
    const auto trashed = drive.trashedFrom(drive.path().filename().string() + "/my%20app/.env");
    ASSERT_TRUE(trashed);
    EXPECT_EQ(readFile(trashed->item), "OLD=1\n");
}

TEST_F(ExportFlows, ANewNameNeedsAnotherLookButANewValueIsJustWritten) {
    auto& m = exportingModel();
    openExport(m, envFile());
    // The value changes after the export was opened but the names don't. The approval goes through
    // and writes the value the store holds now, 8080.
    memory->saveSecret({"my-app", "PORT", toBytes("8080"), {}});
    EXPECT_EQ(approve(m), true);
    EXPECT_NE(readFile(envFile()).find("PORT=8080"), std::string::npos);

    // Without the old file, the renamed key is the only thing that can differ from what the
    // reopened export shows.
    fs::remove(envFile());
    openExport(m, envFile());
    rename("PORT", "HTTP_PORT");
    EXPECT_EQ(approve(m), false);
    ASSERT_TRUE(m.exportArea().pendingExport());
    EXPECT_EQ(m.exportArea().pendingExport()->problem, ExportTexts::changedSinceOpened);
    EXPECT_FALSE(fs::exists(envFile()));
    // The refusal has brought the session up to date, so approving again accepts the new name.
    EXPECT_EQ(approve(m), true);
    EXPECT_NE(readFile(envFile()).find("HTTP_PORT=8080"), std::string::npos);
}

TEST_F(ExportFlows, CancellingWhileTheOwnerIsAskedWritesNothing) {
    auto& m = exportingModel();
    openExport(m, envFile());
    // The prompt stays open after approveExport returns. `written` has to live until finish()
    // below, which is why approve() isn't used.
    authenticator->holdAnswers = true;
    std::optional<bool> written;
    m.exportArea().approveExport([&](bool ok) { written = ok; });
    EXPECT_TRUE(m.exportArea().exportApproving());
    std::optional<bool> copied;
    // A copy needs the same authenticator, so while the export's prompt is open it is turned down
    // at once and no second prompt is queued.
    m.exportArea().copyExportAsEnv("my-app", [&](bool ok) { copied = ok; });
    EXPECT_EQ(copied, false) << "one prompt at a time";
    EXPECT_EQ(authenticator->waiting(), 1);

    // The cancellation comes before the answer, so even a yes must not write the file.
    m.exportArea().cancelExport();
    authenticator->finish(true);
    EXPECT_EQ(written, false);
    EXPECT_FALSE(fs::exists(envFile()));
    EXPECT_FALSE(m.exportArea().exportApproving());
}

TEST_F(ExportFlows, NoKeysAndOneKeyAreCountedInWords) {
    // A project without keys can still be exported, and the count then reads "0 keys", in the
    // plural.
    addProject("empty");
    addSecret("one", "ONLY");
    auto& m = exportingModel();
    m.exportArea().startExport("empty", envFile());
    ASSERT_TRUE(waitFor([&] { return !m.exportArea().pendingExport()->gitChecking; }));
    EXPECT_EQ(approve(m), true);
    EXPECT_EQ(authenticator->reasons.back(), "export 0 keys from empty to ~/code/my-app/.env");
    // Otherwise the next prompt would speak of replacing the file and not of exporting to it.
    fs::remove(envFile());
    m.exportArea().startExport("one", envFile());
    ASSERT_TRUE(waitFor([&] { return !m.exportArea().pendingExport()->gitChecking; }));
    EXPECT_EQ(approve(m), true);
    EXPECT_EQ(authenticator->reasons.back(), "export 1 key from one to ~/code/my-app/.env");
    EXPECT_EQ(m.exportArea().exportSummary()->title, "Exported 1 key");
}

TEST_F(ExportFlows, AddingTheRuleAppendsItOnALineOfItsOwn) {
    git(folderOfApp(), {"init", "-q"});
    // The last line has no line break. Appending the rule as it is would give "node_modules/.env",
    // so a break has to go in first.
    writeFile(folderOfApp() / ".gitignore", "node_modules");
    auto& m = exportingModel();
    openExport(m, envFile());
    m.exportArea().addGitignoreRule();
    EXPECT_EQ(readFile(folderOfApp() / ".gitignore"), "node_modules\n/.env\n");
    ASSERT_TRUE(m.exportArea().pendingExport());
    // Adding the rule starts a new git check, and the session gets its new status and notice only
    // when that has ended.
    EXPECT_TRUE(m.exportArea().pendingExport()->gitChecking);
    ASSERT_TRUE(waitFor([&] { return !m.exportArea().pendingExport()->gitChecking; }));
    EXPECT_EQ(m.exportArea().pendingExport()->git, GitStatus::ignored);
    EXPECT_EQ(m.exportArea().pendingExport()->notice,
              "Added /.env to .gitignore. Undo it in Settings > File Changes.");
    // The change is recorded in the history, from which the notice says it can be undone.
    ASSERT_EQ(m.fileChangesArea().fileHistory().size(), 1u);
    EXPECT_EQ(m.fileChangesArea().fileHistory()[0].action, "Added /.env to .gitignore");
}

TEST_F(ExportFlows, ARuleThatAnotherRuleOverridesIsReported) {
    git(folderOfApp(), {"init", "-q"});
    const fs::path sub = folderOfApp() / "web";
    // Git lets a .gitignore deeper in the tree win over one above it, so this line keeps the file
    // included whatever the root's rule says.
    writeFile(sub / ".gitignore", "!.env\n");
    auto& m = exportingModel();
    openExport(m, sub / ".env");
    // The rule goes into the root's .gitignore, so it carries the path from there and not just the
    // file's name.
    ASSERT_EQ(m.exportArea().pendingExport()->gitignoreRule, "/web/.env");
    m.exportArea().addGitignoreRule();
    EXPECT_EQ(readFile(folderOfApp() / ".gitignore"), "/web/.env\n") << "a new file: the rule";
    ASSERT_TRUE(waitFor([&] { return !m.exportArea().pendingExport()->gitChecking; }));
    EXPECT_EQ(m.exportArea().pendingExport()->git, GitStatus::notIgnored);
    EXPECT_EQ(m.exportArea().pendingExport()->notice,
              "Added /web/.env to .gitignore, but another rule still includes this file.");
}

TEST_F(ExportFlows, OutsideARepositoryGitHasNothingToSay) {
    auto& m = exportingModel();
    // No repository is created in this test, so there is neither a root nor a rule to offer.
    const ExportSession& session = openExport(m, envFile());
    EXPECT_EQ(session.git, GitStatus::notRepository);
    EXPECT_FALSE(session.gitignoreRule);
    EXPECT_FALSE(session.repoRoot);
}

TEST_F(ExportFlows, TheUntrackCommandSurvivesAQuoteInThePath) {
    // Filled in by hand, as the hint is worked out from the session passed in and needs no open
    // export.
    ExportSession session;
    session.destination.folder = "/tmp/it's here";
    session.destination.name = ".env";
    auto& m = exportingModel();
    // Within single quotes a shell takes no escapes, so the quote in "it's" closes the string,
    // adds \' and opens it again. Without a repository root, git runs in the file's folder and
    // gets the bare name.
    EXPECT_EQ(m.exportArea().gitRmCachedHint(session),
              "git -C '/tmp/it'\\''s here' --literal-pathspecs rm --cached -- '.env'");
    session.repoRoot = "/tmp";
    // With the root known, git runs there and the path is relative to it: /tmp/it's here/.env
    // becomes it's here/.env.
    EXPECT_EQ(m.exportArea().gitRmCachedHint(session),
              "git -C '/tmp' --literal-pathspecs rm --cached -- 'it'\\''s here/.env'");
}

TEST_F(ExportFlows, TheLinkIsCheckedInOrder) {
    // One link and the state the model is in when it arrives. `set` stays empty where the link
    // itself is at fault.
    struct Case {
        const char* what;
        std::string link;
        std::function<void(AppModel&)> set;
        const char* title;
        const char* message;
    };
    // Declared before the cases because they keep a pointer to its text.
    const std::string cantExport =
        "The link from kelto export didn't name a project and .env file in this Orrindel.";
    const std::string path = envFile().string();
    // The first four links are wrong in themselves; the last three are good links that reach a
    // model which can't take them now. The length 6 in the NUL case is needed because a string
    // made from the literal alone would end at its first byte.
    const Case cases[] = {
        {"another namespace",
         exportLink("my-app", path, "default"),
         {},
         "Can't export",
         cantExport.c_str()},
        {"unknown project", exportLink("nope", path), {}, "Can't export", cantExport.c_str()},
        // The system would stop at the NUL and write the folder's own name.
        {"a NUL in the path",
         exportLink("my-app", envFile().parent_path().string() + std::string("\0/.env", 6)),
         {},
         "Can't export",
         cantExport.c_str()},
        {"not a .env",
         exportLink("my-app", "/tmp/notes.txt"),
         {},
         "Can't export",
         cantExport.c_str()},
        {"onboarding", exportLink("my-app", path),
         [](AppModel& m) { m.onboardingArea().setShowsOnboarding(true); }, "Can't export now",
         "Finish or skip setup first, then run kelto export again."},
        {"unsaved", exportLink("my-app", path),
         [](AppModel& m) { m.selection().setDetailHasUnsavedChanges(true); }, "Can't export now",
         "Finish or close what's open in Orrindel, then run kelto export again."},
        // Last: the wait is stored, so it outlives this model.
        {"paused", exportLink("my-app", path),
         [](AppModel& m) { m.onboardingArea().setAwaitingSync(true); }, "Can't export now",
         "Paused until your secrets arrive. Then run kelto export again."},
    };
    for (const auto& c : cases) {
        auto& m = exportingModel();
        // Calling an empty std::function would throw.
        if (c.set)
            c.set(m);
        m.exportArea().handleExportLink(c.link);
        EXPECT_FALSE(m.exportArea().pendingExport()) << c.what;
        ASSERT_TRUE(m.alert()) << c.what;
        EXPECT_EQ(m.alert()->title, c.title) << c.what;
        EXPECT_EQ(m.alert()->message, c.message) << c.what;
    }
}

TEST_F(ExportFlows, ALinkOpensTheExportAndASecondOneIsTurnedAwayEvenWhilePaused) {
    auto& m = exportingModel();
    m.exportArea().handleExportLink(exportLink("my-app", envFile().string()));
    ASSERT_TRUE(m.exportArea().pendingExport());
    EXPECT_EQ(m.exportArea().pendingExport()->project, "my-app");
    EXPECT_EQ(m.exportArea().pendingExport()->file(), envFile());
    // Now two reasons to refuse apply, the pause and the open export. The alert must name the open
    // export.
    m.onboardingArea().setAwaitingSync(true);
    m.exportArea().handleExportLink(exportLink("my-app", envFile().string()));
    ASSERT_TRUE(m.alert());
    EXPECT_EQ(m.alert()->title, "An export is already open");
    // The wait is stored, so it is taken back before the test ends.
    m.onboardingArea().setAwaitingSync(false);
}

TEST_F(ExportFlows, TheChosenFolderIsRememberedPerProject) {
    auto& m = exportingModel();
    // Without a remembered folder the answer is the home folder.
    EXPECT_EQ(m.exportArea().exportFolder("my-app"), home());
    m.exportArea().rememberExportFolder("my-app", "/gone/folder");
    // The remembered folder is returned as it is, even though nothing exists at that path.
    EXPECT_EQ(m.exportArea().exportFolder("my-app"), fs::path("/gone/folder"));
    EXPECT_EQ(m.exportArea().exportFolder("other"), home());
}

TEST_F(ExportFlows, CopiesAsEnvLinesAfterAskingAndSaysWhatWasLeftOut) {
    auto& m = exportingModel();
    std::optional<bool> copied;
    m.exportArea().copyExportAsEnv("my-app", [&](bool ok) { copied = ok; });
    EXPECT_EQ(copied, true);
    EXPECT_EQ(authenticator->reasons.back(), "copy 3 keys from my-app as .env lines");
    ASSERT_TRUE(clipboard->text());
    EXPECT_TRUE(clipboard->concealed());
    EXPECT_TRUE(clipboard->text()->contains(QStringLiteral("DB_URL='value of DB_URL'")));
    // BEGIN occurs only in the value of the file secret, the one key that was left out.
    EXPECT_FALSE(clipboard->text()->contains(QStringLiteral("BEGIN")));
    ASSERT_TRUE(m.exportArea().exportNotice());
    EXPECT_EQ(m.exportArea().exportNotice()->title, "Copied as .env");
    EXPECT_EQ(m.exportArea().exportNotice()->message,
              "Copied 3 keys from my-app as .env lines, 1 left out. The "
              "clipboard clears in 60 seconds.");
    // No real minute passes: the fake clock moves on, then the deadlines that have come due are
    // fired by hand.
    clock->advance(60);
    deadlines->fireDue();
    EXPECT_FALSE(clipboard->text()) << "cleared after a minute";
}

TEST_F(ExportFlows, ACopyWhoseKeysChangedDuringTheQuestionCopiesNothing) {
    auto& m = exportingModel();
    authenticator->holdAnswers = true;
    std::optional<bool> copied;
    m.exportArea().copyExportAsEnv("my-app", [&](bool ok) { copied = ok; });
    // The owner was asked about PORT, so a yes must not cover the key that has taken its place.
    rename("PORT", "HTTP_PORT");
    authenticator->finish(true);
    EXPECT_EQ(copied, false);
    EXPECT_FALSE(clipboard->text());
    ASSERT_TRUE(m.exportArea().exportNotice());
    EXPECT_EQ(m.exportArea().exportNotice()->message,
              "Nothing was copied: the keys changed while you were approving. Try again.");

    // Clears the first notice, so that the last check can tell whether the refusal brings one of
    // its own.
    m.exportArea().setExportNotice(std::nullopt);
    m.exportArea().copyExportAsEnv("my-app", [&](bool ok) { copied = ok; });
    authenticator->finish(false);
    EXPECT_EQ(copied, false);
    EXPECT_FALSE(m.exportArea().exportNotice()) << "a refusal says nothing";
}

TEST_F(ExportFlows, AnExampleOverAnExistingFileAsksThenTrashesIt) {
    const fs::path example = folderOfApp() / ".env.example";
    writeFile(example, "OLD=\n");
    auto& m = exportingModel();
    bool done = false;
    m.exportArea().exportExample("my-app", example, [&] { done = true; });
    // The callback means that the check has ended, not that a file was written. With a file in the
    // way it has already run when exportExample returns, and the old text is still there.
    EXPECT_TRUE(done);
    ASSERT_TRUE(m.exportArea().pendingExampleReplace());
    EXPECT_TRUE(m.exportArea().pendingExampleReplace()->destination.existing);
    EXPECT_EQ(readFile(example), "OLD=\n");

    m.exportArea().replaceExample(*m.exportArea().pendingExampleReplace());
    EXPECT_FALSE(m.exportArea().pendingExampleReplace());
    EXPECT_FALSE(m.alert());
    // An example holds no values, so others may read it, unlike a .env with its 0600.
    EXPECT_EQ(modeOf(example), 0644);
    const std::string text = readFile(example);
    EXPECT_NE(text.find("API_KEY="), std::string::npos);
    EXPECT_EQ(text.find("value of"), std::string::npos) << "names only";
    EXPECT_EQ(readFile(trashData() / "Trash" / "files" / ".env.example"), "OLD=\n");
    ASSERT_TRUE(m.exportArea().exportNotice());
    EXPECT_EQ(m.exportArea().exportNotice()->title, "Exported .env.example");
    EXPECT_EQ(m.exportArea().exportNotice()->message, "Wrote .env.example with 4 keys.");
}

TEST_F(ExportFlows, AnExampleGitStillTracksIsAskedAboutButNothingGoesToTheTrash) {
    git(folderOfApp(), {"init", "-q"});
    const fs::path example = folderOfApp() / ".env.example";
    writeFile(example, "A=\n");
    // Staged and then deleted, the file is gone from the folder but still in git's index, so
    // writing it would change something git tracks.
    git(folderOfApp(), {"add", ".env.example"});
    fs::remove(example);
    auto& m = exportingModel();
    bool done = false;
    m.exportArea().exportExample("my-app", example, [&] { done = true; });
    // Git has to be asked here, so the callback comes later, from the event loop.
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(m.exportArea().pendingExampleReplace());
    EXPECT_FALSE(m.exportArea().pendingExampleReplace()->destination.existing);
    EXPECT_FALSE(fs::exists(example));
    m.exportArea().replaceExample(*m.exportArea().pendingExampleReplace());
    EXPECT_TRUE(fs::exists(example));
    // There was no old file to move, so the Trash was never created.
    EXPECT_FALSE(fs::exists(trashData() / "Trash" / "files"));
}

TEST_F(ExportFlows, AnExampleInAFreshFolderIsWrittenAtOnce) {
    const fs::path example = folderOfApp() / ".env.example";
    auto& m = exportingModel();
    bool done = false;
    m.exportArea().exportExample("my-app", example, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Nothing is on disk and git tracks nothing there, so no question is asked before writing.
    EXPECT_FALSE(m.exportArea().pendingExampleReplace());
    EXPECT_EQ(modeOf(example), 0644);
    EXPECT_EQ(m.exportArea().exportNotice()->message, "Wrote .env.example with 4 keys.");
}

// The notice tells the file's name as the tool does, a line break in it escaped.
TEST_F(ExportFlows, TheWrittenExamplesNameIsEscaped) {
    // The name holds a line feed and U+2028, the Unicode line separator. The file on disk keeps
    // both characters; only the notice shows them as escapes.
    const fs::path example = folderOfApp() / "line\nfeed\u2028.env";
    auto& m = exportingModel();
    bool done = false;
    m.exportArea().exportExample("my-app", example, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(fs::exists(example));
    ASSERT_TRUE(m.exportArea().exportNotice());
    EXPECT_EQ(m.exportArea().exportNotice()->message, "Wrote line\\nfeed\\u2028.env with 4 keys.");
}

// A value of `size` bytes, each `byte`.
Bytes valueOf(std::size_t size, char byte) {
    // The cast makes '\xff' the byte 255 whether or not char is signed.
    return Bytes(size, static_cast<std::uint8_t>(byte));
}

// The application's example lists the names a run of the project is given, as kelto's does: a
// value the environment can't carry (a NUL byte; "NAME=value" past the kernel's limit for one
// variable, counted on the text a command gets, where each byte that isn't UTF-8 takes three) is
// left out of both; a file secret of any size stays.
TEST_F(ExportFlows, AnExampleListsWhatARunIsGivenAsKeltosDoes) {
    // The sizes below are derived from this limit, so the cases stay on the right side of it
    // whatever its value.
    const std::size_t limit = entrySizeLimit();
    // Its entry "NAME=value" and its NUL take `entry` bytes.
    auto sized = [](const std::string& name, std::size_t entry, char byte) {
        // The 2 stands for the "=" and the closing NUL. With an entry of 1000 bytes and the 12
        // letters of AT_THE_LIMIT, the value gets 986. `entry` must be at least the name's length
        // plus 2, or the unsigned subtraction wraps.
        return valueOf(entry - name.size() - 2, byte);
    };
    struct Case {
        std::string name;
        Bytes value;
        bool file = false;
        bool listed = false;
    };
    // If the limit were 1000, NOT_UTF8 would have 334 bytes and take 1002 as text, already too
    // many. NOT_UTF8_WITHIN would have 325, which take 975; its 15-letter name, the "=" and the
    // NUL bring that to 992.
    const Case cases[] = {
        {"PLAIN", toBytes("value"), false, true},
        {"WITH_NUL", toBytes(std::string("before\0after", 12)), false, false},
        {"ONLY_NUL", toBytes(std::string(1, '\0')), false, false},
        {"AT_THE_LIMIT", sized("AT_THE_LIMIT", limit, 'v'), false, true},
        {"PAST_THE_LIMIT", sized("PAST_THE_LIMIT", limit + 1, 'v'), false, false},
        // Within the limit as stored, past it as text.
        {"NOT_UTF8", valueOf(limit / 3 + 1, '\xff'), false, false},
        {"NOT_UTF8_WITHIN", valueOf(limit / 3 - 8, '\xff'), false, true},
        {"LARGE_FILE", valueOf(2 * limit, 'f'), true, true},
        {"NUL_FILE", toBytes(std::string("a\0b", 3)), true, true},
    };
    memory->createProject("odd");
    for (const Case& c : cases) {
        SecretMetadata metadata;
        if (c.file) {
            metadata.kind = SecretKind::file;
            metadata.filename = "file.bin";
        }
        memory->addSecret({"odd", c.name, c.value, metadata});
    }
    auto& m = exportingModel();
    const fs::path example = folderOfApp() / "app.env";
    bool done = false;
    m.exportArea().exportExample("odd", example, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(fs::exists(example)) << (m.alert() ? m.alert()->message : "");
    const std::string written = readFile(example);
    std::size_t listed = 0;
    for (const Case& c : cases) {
        // Matches a whole line, so a name that is only the end of another one doesn't count. A key
        // on the very first line wouldn't be found, as no line break comes before it.
        const bool found = written.find("\n" + c.name + "=\n") != std::string::npos;
        EXPECT_EQ(found, c.listed) << c.name << " in\n" << written.substr(0, 2000);
        // Counts the names that are expected, not those found, so the notice is checked
        // independently of the file. Here that makes 5.
        listed += c.listed ? 1 : 0;
    }
    ASSERT_TRUE(m.exportArea().exportNotice());
    EXPECT_EQ(m.exportArea().exportNotice()->message,
              "Wrote app.env with " + std::to_string(listed) + " keys.");

    // kelto's own example of the same project is the same file.
    std::string out, err;
    // Reads the same store as the model and collects its output in strings, so a failed run can
    // show its error text.
    Kelto kelto(
        *memory, {}, FileMaterializer((fs::path(folder.path().toStdString()) / "runs").string()),
        [&](std::string_view text) { out += text; }, [&](std::string_view text) { err += text; });
    kelto.currentDirectory = folderOfApp();
    const fs::path keltos = folderOfApp() / "kelto.env";
    ASSERT_EQ(kelto.run({"export", "odd", keltos.string(), "--example"}), 0) << err;
    // The two files have different names, so their text can only be equal if it doesn't mention
    // the name.
    EXPECT_EQ(readFile(keltos), written);
}

} // namespace
} // namespace orrindel::testing
