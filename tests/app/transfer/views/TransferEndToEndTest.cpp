// End to end on the session's real keyring: the application runs in the test namespace and takes
// the links `kelto import` and `kelto export` write over its hand-off socket; the sheets they open
// import into the keyring and write the .env, and the built kelto reads the imported value back.
// (kelto itself hands links only to its own executable, so here the test hands them over the same
// socket; tests/app/shell/process shows kelto reaching the built application.)

#include "app/application/AppModel.h"
#include "app/shell/views/OrrindelApp.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/ImportSheet.h"
#include "core/platform/AppHandOff.h"
#include "core/store/KeychainStore.h"
#include "core/tool/HandOffRequest.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/app/support/FakeServices.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSettings>

#include "tests/app/support/Kelto.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare environ. SetUp walks this null-terminated array to
// copy the process environment.
extern char** environ;

namespace orrindel {
namespace {

namespace fs = std::filesystem;
using testing::spinUntil;

// A file that can't be opened reads as an empty string, so a missing .env fails the text check in
// the test instead of throwing here.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TransferEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer that
        // lives through the call.
        std::string pattern = (fs::temp_directory_path() / "orrindel-e2e-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        for (char** entry = environ; *entry; ++entry) {
            // The split is at the first '=', so a value may hold more of them: "OPTS=a=b" is
            // stored as "OPTS" with the value "a=b".
            const std::string text = *entry;
            if (const auto equals = text.find('='); equals != std::string::npos)
                environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
        // Dropped from the copy so that the result doesn't depend on the shell or tool the tests
        // were started from.
        for (const char* agent : {"CLAUDECODE", "CODEX_CI", "CODEX_THREAD_ID", "ORRINDEL_MASK"})
            environment.erase(agent);
        // The application, its socket claim and the kelto child all get this one map, so they
        // agree on the runtime folder and the namespace while staying out of the user's own
        // folders.
        environment["XDG_RUNTIME_DIR"] = (root / "runtime").string();
        environment["XDG_CONFIG_HOME"] = (root / "config").string();
        environment["XDG_DATA_HOME"] = (root / "data").string();
        environment["HOME"] = (root / "home").string();
        environment["ORRINDEL_NAMESPACE"] = "test";
        fs::create_directories(root / "runtime");
        // The XDG runtime folder has to be private to its owner, and create_directories alone
        // would leave the mode to the umask.
        fs::permissions(root / "runtime", fs::perms::owner_all);
        fs::create_directories(work());
        try {
            keyring = KeychainStore::make(environment, {.allowed = true});
            keyring->createProject(project);
        } catch (const std::exception& error) {
            // Returning here leaves app empty, and keyring too if make was what threw. TearDown
            // handles both.
            testing::keyringMissing(error);
            return;
        }
        QSettings settings(
            QString::fromStdString((root / "config/Orrindel/Orrindel-test.ini").string()),
            QSettings::IniFormat);
        settings.setValue("onboardingState", "finished");
        // sync writes the file at once. Without it the value could still sit in memory when the
        // application is built below.
        settings.sync();
        // The claim must be won by this process before the application exists, because it is moved
        // into the Setup. The assertion leaves SetUp before std::get could throw on another
        // outcome.
        auto outcome = SingleInstance::begin(environment, ownExecutable());
        ASSERT_TRUE(std::holds_alternative<SingleInstance::Claimed>(outcome));
        app = std::make_unique<OrrindelApp>(OrrindelApp::Setup{
            .environment = environment,
            .claim = std::move(std::get<SingleInstance::Claimed>(outcome)),
            .store = keyring,
            .reply = [](bool) {},
            .authenticator = authenticator,
            .clipboard = std::make_shared<fakes::FakeClipboard>(),
        });
        app->start();
        // Links are handed over after the launch work is done, so the test doesn't race the start.
        ASSERT_TRUE(spinUntil([&] { return app->launchWorkFinished(); }));
    }
    // The application goes first, while the keyring and the folders it was given still exist. The
    // secrets live in the real keyring, outside root, so they have to be deleted one by one.
    // Errors are swallowed to let the folder removal below run anyway.
    void TearDown() override {
        app.reset();
        if (keyring) {
            try {
                for (const auto& summary : keyring->listSecrets(project))
                    keyring->deleteSecret(project, summary.name);
            } catch (const std::exception&) {
            }
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path work() const { return root / "home" / "code" / "app"; }

    // Runs the built kelto in the work folder while the application keeps answering; its
    // standard output, or none when it failed.
    std::optional<std::string> kelto(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env;
        for (const auto& [key, value] : environment)
            env.insert(QString::fromStdString(key), QString::fromStdString(value));
        // This replaces the child's whole environment, so the erased variables don't come back by
        // inheritance.
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(work().string()));
        process.setProgram(QStringLiteral(KELTO_EXECUTABLE));
        process.setArguments(arguments);
        process.start();
        // The application lives in this same process, so a blocking waitForFinished would stop it
        // from answering kelto. spinUntil gives up after a while, and then the child is killed and
        // reaped before QProcess is destroyed.
        if (!spinUntil([&] { return process.state() == QProcess::NotRunning; })) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "kelto did not finish";
            return std::nullopt;
        }
        // The exit code means something only after a normal exit, so the status is checked first.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            ADD_FAILURE() << "kelto failed: " << process.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return process.readAllStandardOutput().toStdString();
    }

    // Hands the link to the application over its socket, as kelto does, and waits for "ok".
    bool handOver(const std::string& link) { return testing::handOverLine(root, link); }
    // The path is absolute because the application doesn't share kelto's working folder. "test"
    // has to match ORRINDEL_NAMESPACE in SetUp.
    HandOffRequest request(const std::string& file) const {
        return HandOffRequest{project, (work() / file).string(), "test"};
    }

    // A sheet that exists but is hidden doesn't count, so null means that none is on screen. The
    // widget stays owned by its window, so the pointer may dangle once the sheet closes.
    template <class Sheet> Sheet* visibleSheet() {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (Sheet* sheet : window->findChildren<Sheet*>())
                if (sheet->isVisible())
                    return sheet;
        return nullptr;
    }

    fs::path root;
    std::map<std::string, std::string> environment;
    // The process id keeps parallel runs apart in the shared keyring: process 4321 uses
    // "e2e-4321".
    std::string project = "e2e-" + std::to_string(::getpid());
    std::shared_ptr<KeychainStore> keyring;
    std::shared_ptr<fakes::FakeAuthenticator> authenticator =
        std::make_shared<fakes::FakeAuthenticator>();
    std::unique_ptr<OrrindelApp> app;
};

TEST_F(TransferEndToEnd, ImportAndExportLinksOpenTheirSheetsAndReachTheKeyring) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the link is sent.
    std::ofstream(work() / "f.env") << "A=imported-" << ::getpid() << "\n";
    ASSERT_TRUE(handOver(ImportRequest{request("f.env")}.url()));
    ImportSheet* importing = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        importing = visibleSheet<ImportSheet>();
        return importing && importing->importButton()->isEnabled();
    }));
    EXPECT_TRUE(importing->fromText().endsWith(QStringLiteral("/code/app/f.env")));
    EXPECT_EQ(importing->session().target(), project);
    importing->importButton()->click();
    // The sheet's disappearance marks the end of the import. The importing pointer isn't used
    // after this.
    ASSERT_TRUE(spinUntil([&] { return visibleSheet<ImportSheet>() == nullptr; }));
    // A failed run gives no value and so compares unequal. The newline comes from printenv.
    EXPECT_EQ(kelto({QString::fromStdString(project), "printenv", "A"}),
              "imported-" + std::to_string(::getpid()) + "\n");

    ASSERT_TRUE(handOver(ExportRequest{request("out.env")}.url()));
    ExportSheet* exporting = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        exporting = visibleSheet<ExportSheet>();
        return exporting && exporting->primaryButton()->isEnabled();
    }));
    EXPECT_TRUE(exporting->visibleText().contains(QStringLiteral("/code/app/out.env")));
    EXPECT_TRUE(exporting->visibleText().contains(QStringLiteral("1 key")));
    exporting->primaryButton()->click();
    ASSERT_TRUE(spinUntil([&] { return fs::exists(work() / "out.env"); }));
    EXPECT_NE(readFile(work() / "out.env").find("A=imported-"), std::string::npos);
    // One reason after both sheets means that the export asked for authentication and the import
    // didn't. The start of the path varies with the temporary folder, so the two ends of the
    // sentence are checked separately.
    ASSERT_EQ(authenticator->reasons.size(), 1u);
    EXPECT_TRUE(authenticator->reasons[0].starts_with("export 1 key from " + project + " to "));
    EXPECT_TRUE(authenticator->reasons[0].ends_with("/code/app/out.env"));
}

} // namespace
} // namespace orrindel
