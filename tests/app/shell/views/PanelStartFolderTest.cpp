// Where the open and save panels open, as the dialog itself shows it: the folder asked for, or
// the nearest folder above it that exists; else the last choice, else home. Never the folder
// the process was started in, which each test makes another one, holding a "Backups" folder of
// its own.

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/editor/FilePicker.h"
#include "app/shell/views/DialogPanels.h"
#include "app/transfer/ExportCommands.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportSession.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/app/shell/views/AppHarness.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

// The file dialog on screen; null when none is.
QFileDialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A top-level folder that doesn't exist: a path missing all the way up to the root.
fs::path missingFromTheRoot() {
    std::random_device random;
    for (;;) {
        fs::path folder = fs::path("/") / ("orrindel-missing-" + std::to_string(random()));
        if (!fs::exists(folder))
            return folder / "exports" / "web";
    }
}

class PanelStartFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        root = fs::canonical(temporary.path().toStdString());
        home = root / "home";
        startedIn = root / "started here";
        fs::create_directories(home);
        fs::create_directories(startedIn / "Backups");
        workingFolder = fs::current_path();
        fs::current_path(startedIn);
        homeBefore = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(home.string()));
    }

    void TearDown() override {
        if (QFileDialog* dialog = shownDialog())
            dialog->reject();
        fs::current_path(workingFolder);
        qputenv("HOME", homeBefore);
    }

    // Opens a panel with `open`, and gives the folder the dialog shows, then cancels it.
    std::optional<fs::path> shownFolder(const std::function<void()>& open) {
        // Qt's dialogs start from the folder the last one showed, and in a new process from the
        // working folder: each panel here starts from that state.
        QFileDialog().setDirectory(QString::fromStdString(startedIn.string()));
        open();
        QFileDialog* dialog = nullptr;
        if (!spinUntil([&] { return (dialog = shownDialog()) != nullptr; }))
            return std::nullopt;
        fs::path shown = dialog->directory().absolutePath().toStdString();
        dialog->reject();
        spinUntil([] { return shownDialog() == nullptr; });
        return shown;
    }

    QTemporaryDir temporary;
    fs::path root;
    fs::path home;
    fs::path startedIn;
    fs::path workingFolder;
    QByteArray homeBefore;
};

// Every kind of panel, given a folder that isn't there.
TEST_F(PanelStartFolder, AMissingFolderOpensTheNearestOneAboveItElseHome) {
    fs::create_directories(root / "projects");
    struct Case {
        const char* what;
        std::function<void(Panels&, Panels::Done)> open;
        fs::path shown;
    };
    const Case cases[] = {
        {"a backup file in a folder not made yet",
         [&](Panels& p, Panels::Done done) { p.chooseBackupFile(root / "Backups", done); }, root},
        {"a folder, whose parent is gone too",
         [&](Panels& p, Panels::Done done) {
             p.chooseFolder(root / "projects" / "gone" / "Backups", done);
         },
         root / "projects"},
        {"a save panel two folders below what exists",
         [&](Panels& p, Panels::Done done) {
             p.runSavePanel({.startFolder = root / "projects" / "2024" / "may",
                             .canCreateFolders = true,
                             .fileName = "web.orrindel-backup"},
                            done);
         },
         root / "projects"},
        {"an open panel on a file's path",
         [&](Panels& p, Panels::Done done) {
             p.runOpenPanel(
                 {.startFolder = root / "projects" / "missing.env", .showHiddenFiles = true}, done);
         },
         root / "projects"},
        {"missing up to the root",
         [&](Panels& p, Panels::Done done) { p.chooseBackupFile(missingFromTheRoot(), done); },
         home},
        {"a relative folder, which the working folder holds",
         [&](Panels& p, Panels::Done done) { p.chooseBackupFile("Backups", done); }, home},
        {"none", [&](Panels& p, Panels::Done done) { p.runOpenPanel({}, done); }, home},
        {"a folder that exists",
         [&](Panels& p, Panels::Done done) { p.chooseBackupFile(startedIn, done); }, startedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogPanels panels;
        int answers = 0;
        EXPECT_EQ(shownFolder([&] { c.open(panels, [&](auto) { ++answers; }); }), c.shown);
        EXPECT_EQ(answers, 1);
    }
}

// Without a folder to start in, the panel goes back to the folder of the last choice in it, as
// long as that folder is still there.
TEST_F(PanelStartFolder, NothingAboveOpensTheLastChoiceWhileItIsThereElseHome) {
    const fs::path chosen = root / "chosen";
    fs::create_directories(chosen);
    std::ofstream(chosen / "web.env") << "API_KEY=1\n";
    DialogPanels panels;
    std::optional<fs::path> picked;
    auto open = [&] { panels.runOpenPanel({.startFolder = missingFromTheRoot()}, [](auto) {}); };

    panels.runOpenPanel({.startFolder = chosen}, [&](auto path) { picked = path; });
    QFileDialog* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    dialog->selectFile(QString::fromStdString((chosen / "web.env").string()));
    // The dialog's own confirm: QFileDialog::accept is protected.
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(spinUntil([&] { return picked.has_value(); }));
    ASSERT_EQ(*picked, chosen / "web.env");

    EXPECT_EQ(shownFolder(open), chosen);
    fs::remove_all(chosen);
    EXPECT_EQ(shownFolder(open), home);
}

// The application's own callers: Restore from Backup's Choose in a namespace whose backup folder
// isn't made yet, Import's Choose File with a home folder not made yet, an export folder
// remembered and deleted since, and the editor's file choice.
TEST_F(PanelStartFolder, TheApplicationsPanelsOpenInAFolderThatExists) {
    AppHarness h;
    AppModel& model = h.app->model();
    ASSERT_FALSE(fs::exists(model.home()));
    ASSERT_TRUE(fs::is_directory(model.home().parent_path()));
    ImportSession import(model.importArea(), "web", std::nullopt);
    EXPECT_EQ(shownFolder([&] { import.chooseFile(); }), model.home().parent_path())
        << "Import's Choose File";

    const fs::path backups = h.app->backups().folder();
    ASSERT_FALSE(fs::exists(backups));
    ASSERT_TRUE(fs::is_directory(backups.parent_path()));
    EXPECT_EQ(shownFolder([&] { model.panels().chooseBackupFile(backups, [](auto) {}); }),
              backups.parent_path())
        << "Restore from Backup's Choose";

    const fs::path exported = root / "projects" / "web";
    fs::create_directories(exported);
    model.exportArea().rememberExportFolder("web", exported);
    fs::remove(exported);
    EXPECT_EQ(shownFolder([&] {
                  ExportCommands::chooseExportFolder(model.exportArea(), "web", ".env",
                                                     [](auto) {});
              }),
              root / "projects")
        << "the export's folder";

    EXPECT_EQ(shownFolder([&] { systemFilePicker()(nullptr, [](auto) {}); }), home)
        << "the editor's file";
}

} // namespace
} // namespace orrindel::testing
