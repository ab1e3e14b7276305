// The Export sheet on a window's presentations (offscreen): what it shows while git is asked and
// after, approving and cancelling, the export menu items, the .env.example question, and the
// owner's real password dialog with PAM over a private service folder.

#include "app/transfer/views/ExportSheet.h"

#include "app/common/WindowPresentations.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/ExportMenuItems.h"
#include "app/transfer/views/ExportPresentations.h"
#include "tests/app/support/ModelFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace orrindel {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ExportSheetTest : public testing::ModelFixture {
  protected:
    ExportSheetTest() {
        setupDoneBefore();
        fs::create_directories(folderOfApp());
        for (const char* name : {"API_KEY", "DB_URL", "PORT"})
            addSecret("my-app", name);
        SecretMetadata file;
        file.kind = SecretKind::file;
        file.filename = "cert.pem";
        memory->addSecret({"my-app", "CERT", toBytes("pem"), file});
    }
    ~ExportSheetTest() override { window.reset(); }

    fs::path folderOfApp() const { return home() / "code" / "my-app"; }
    fs::path envFile() const { return folderOfApp() / ".env"; }

    void showWindow() {
        if (!model)
            loadedModel();
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        window->show();
        presentations = new WindowPresentations(*model, false, window.get());
        addExportPresentations(*presentations);
    }
    ExportSheet* sheet() const {
        for (auto* each : window->findChildren<ExportSheet*>())
            if (each->isVisible())
                return each;
        return nullptr;
    }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60'000); }
    QStringList menuTitles(const std::optional<std::string>& project, bool enabledOnly) {
        QMenu menu;
        addExportMenuItems(menu, model->exportArea(), project);
        QStringList titles;
        for (QAction* action : menu.actions())
            if (!enabledOnly || action->isEnabled())
                titles << action->text();
        return titles;
    }

    std::unique_ptr<QWidget> window;
    WindowPresentations* presentations = nullptr;
};

TEST_F(ExportSheetTest, ShowsThePlanAndGitsAnswerThenExportsAndSummarises) {
    QProcess::execute(QStringLiteral("git"),
                      {QStringLiteral("-C"), QString::fromStdString(folderOfApp().string()),
                       QStringLiteral("init"), QStringLiteral("-q")});
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ExportSheet* shown = sheet();
    if (model->exportArea().pendingExport()->gitChecking) {
        EXPECT_TRUE(shown->visibleText().contains(QStringLiteral("Checking git…")));
        EXPECT_FALSE(shown->primaryButton()->isEnabled());
    }
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    const QString text = shown->visibleText();
    for (const char* expected :
         {"Export project to .env", "~/code/my-app/.env", "3 keys", "CERT (file secret)",
          "This .env isn't in .gitignore, so git would commit it.", "Add /.env to .gitignore"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Checking git…")));
    EXPECT_EQ(shown->keyCard()->names(), (std::vector<std::string>{"API_KEY", "DB_URL", "PORT"}));
    EXPECT_EQ(shown->primaryButton()->text(), "Export");
    ASSERT_TRUE(shown->primaryButton()->isEnabled());
    EXPECT_TRUE(shown->primaryButton()->hasFocus());

    QTest::mouseClick(shown->addRuleButton(), Qt::LeftButton);
    EXPECT_EQ(readFile(folderOfApp() / ".gitignore"), "/.env\n");
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    EXPECT_TRUE(shown->visibleText().contains(
        QStringLiteral("Added /.env to .gitignore. Undo it in Settings > File Changes.")));

    QTest::mouseClick(shown->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport(); }));
    EXPECT_EQ(authenticator->reasons,
              std::vector<std::string>{"export 3 keys from my-app to ~/code/my-app/.env"});
    ASSERT_TRUE(waitFor([&] { return presentations->alertBox() != nullptr; }));
    EXPECT_EQ(presentations->alertBox()->text(), "Exported 3 keys");
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(fs::exists(envFile()));
}

TEST_F(ExportSheetTest, CancelClosesTheExportWithoutWriting) {
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    QTest::mouseClick(sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(model->exportArea().pendingExport());
    EXPECT_FALSE(model->exportArea().exportGitCheck());
    EXPECT_TRUE(authenticator->reasons.empty());
    EXPECT_FALSE(fs::exists(envFile()));
    ASSERT_TRUE(waitFor([&] { return model->sheets().sheetsOverDetail().empty(); }));
}

TEST_F(ExportSheetTest, AnExistingFileTurnsExportIntoReplace) {
    std::ofstream(envFile()) << "OLD=1\n";
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->primaryButton()->text(), "Replace");
    EXPECT_TRUE(sheet()->visibleText().contains(
        QStringLiteral("A .env is already here. Replace moves it to the Trash first.")));
}

TEST_F(ExportSheetTest, NineKeysScrollEightDoNotAndNoneShowNoCard) {
    for (int i = 0; i < 8; ++i)
        addSecret("eight", "KEY_" + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        addSecret("nine", "KEY_" + std::to_string(i));
    addProject("none");
    showWindow();
    struct Case {
        const char* project;
        bool card;
        bool scrolls;
    };
    for (Case c :
         {Case{"eight", true, false}, Case{"nine", true, true}, Case{"none", false, false}}) {
        model->exportArea().startExport(c.project, envFile());
        ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; })) << c.project;
        EXPECT_EQ(sheet()->keyCard()->isVisibleTo(sheet()), c.card) << c.project;
        EXPECT_EQ(sheet()->keyCard()->scrolls(), c.scrolls) << c.project;
        if (!c.card) {
            EXPECT_TRUE(sheet()->visibleText().contains(QStringLiteral("0 keys")));
        }
        sheet()->reject();
        ASSERT_TRUE(waitFor([&] { return sheet() == nullptr && model->canStartExport(); }));
    }
}

TEST_F(ExportSheetTest, TheMenuItemsFollowWhatMayStart) {
    showWindow();
    const QStringList all{"Export .env…", "Copy as .env", "Export .env.example…"};
    EXPECT_EQ(menuTitles("my-app", false), all);
    EXPECT_EQ(menuTitles("my-app", true), all);
    EXPECT_TRUE(menuTitles(std::nullopt, true).isEmpty());

    authenticator->holdAnswers = true;
    model->exportArea().copyExportAsEnv("my-app");
    EXPECT_EQ(menuTitles("my-app", true), (QStringList{"Export .env…", "Export .env.example…"}));
    authenticator->finish(false);

    model->exportArea().startExport("my-app", envFile());
    EXPECT_TRUE(menuTitles("my-app", true).isEmpty()) << "an export is open";
}

TEST_F(ExportSheetTest, ExportEnvAsksForTheFolderAndRemembersIt) {
    showWindow();
    panels->answers.push_back(folderOfApp());
    QMenu menu;
    addExportMenuItems(menu, model->exportArea(), "my-app");
    menu.actions().front()->trigger();
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(panels->requests[0].message, "Choose the folder for my-app's .env");
    EXPECT_EQ(panels->requests[0].prompt, "Choose");
    EXPECT_TRUE(panels->requests[0].chooseFolders);
    EXPECT_FALSE(panels->requests[0].chooseFiles);
    EXPECT_EQ(panels->requests[0].startFolder, home());
    ASSERT_TRUE(model->exportArea().pendingExport());
    EXPECT_EQ(model->exportArea().pendingExport()->file(), envFile());
    EXPECT_EQ(model->exportArea().exportFolder("my-app"), folderOfApp());
}

TEST_F(ExportSheetTest, ReplacingAnExampleAsksFirst) {
    const fs::path example = folderOfApp() / ".env.example";
    std::ofstream(example) << "OLD=\n";
    trashFile = [](const fs::path& file, const fs::path&) {
        fs::remove(file);
        return file;
    };
    showWindow();
    model->exportArea().exportExample("my-app", example);
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* box : window->findChildren<QMessageBox*>())
            if (box->isVisible() && box->text() == "Replace .env.example?")
                question = box;
        return question != nullptr;
    }));
    EXPECT_EQ(question->informativeText(), "The current one moves to the Trash.");
    QPushButton* replace = nullptr;
    for (auto* button : question->findChildren<QPushButton*>())
        if (button->text() == "Replace")
            replace = button;
    ASSERT_TRUE(replace);
    QTest::mouseClick(replace, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return readFile(example) != "OLD=\n"; }));
    EXPECT_FALSE(model->exportArea().pendingExampleReplace());
    EXPECT_NE(readFile(example).find("API_KEY="), std::string::npos);
}

// The owner's own password dialog shows the export's reason; PAM checks it with a service
// file in a private folder.
TEST_F(ExportSheetTest, ThePasswordDialogNamesTheExport) {
    QTemporaryDir services;
    QFile permit(services.filePath(QStringLiteral("permit")));
    ASSERT_TRUE(permit.open(QIODevice::WriteOnly));
    permit.write("auth required pam_permit.so\n");
    permit.close();
    auto owner = std::make_shared<PasswordAuthenticator>(std::make_shared<PasswordChecker>(
        PamService{"permit", services.path().toStdString()}, "ada"));
    QPointer<AuthenticationDialog> dialog;
    QObject::connect(owner.get(), &PasswordAuthenticator::dialogOpened,
                     [&](AuthenticationDialog* d) { dialog = d; });
    AppModel::Setup s = setup();
    s.authenticator = owner;
    model = std::make_unique<AppModel>(s);
    model->reload();

    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    std::optional<bool> written;
    model->exportArea().approveExport([&](bool ok) { written = ok; });
    ASSERT_TRUE(dialog);
    auto* reason = dialog->findChild<QLabel*>(QStringLiteral("reason"));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), QStringLiteral("Orrindel is trying to export 3 keys from my-app to "
                                             "~/code/my-app/.env."));
    QTest::keyClicks(dialog->passwordField(), QStringLiteral("pw"));
    QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    EXPECT_EQ(written, true);
    EXPECT_TRUE(fs::exists(envFile()));
    model.reset();
}

} // namespace
} // namespace orrindel
