// The Import sheet in the main window on the offscreen platform: opened by the import link,
// previewing a linked file, switching the project, and importing.

#include "app/transfer/views/ImportSheet.h"
#include "app/main/MainWindow.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"
#include "core/tool/HandOffRequest.h"
#include "tests/app/support/ModelFixture.h"
#include "tests/app/support/PresentedSheets.h"

#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace orrindel {
namespace {

class ImportSheetTest : public testing::ModelFixture {
  protected:
    ImportSheetTest() { setupDoneBefore(); }
    MainWindow& window() {
        if (!window_) {
            window_ = std::make_unique<MainWindow>(loadedModel());
            testing::presentSheets(*model, window_.get());
            window_->resize(1040, 680);
            window_->show();
        }
        return *window_;
    }
    ImportSheet* waitForSheet() {
        ImportSheet* sheet = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (sheet = window().findChild<ImportSheet*>()) != nullptr; }, 30000));
        return sheet;
    }
    std::filesystem::path writeEnv(const std::string& text) {
        auto path = std::filesystem::path(folder.path().toStdString()) / "x" / ".env";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }
    std::string link(const std::string& project, const std::filesystem::path& file) {
        ImportRequest request;
        request.project = project;
        request.path = file.string();
        request.namespaceName = "test";
        return request.url();
    }
    QStringList previewRows(ImportSheet& sheet) {
        QStringList rows;
        auto* model = sheet.preview()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(ImportSheetTest, TheLinkOpensThePreviewAndImportClosesItWithTheAlert) {
    addProject("web");
    auto file = writeEnv("A=1\nB=2\nA=3\nbad line\n");
    window();
    model->importArea().handleImportLink(link("shared", file));
    ImportSheet* sheet = waitForSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->fromText().isEmpty(); }, 30000));
    EXPECT_EQ(sheet->fromText(), QString::fromStdString("From " + file.string()));
    EXPECT_EQ(previewRows(*sheet),
              (QStringList{"Will add (2)", "A", "B", "Skipped (1)", "Line 4: no = sign",
                           "Defined more than once, last value used", "A"}));
    EXPECT_EQ(sheet->projectPicker()->currentText(), "shared");
    // Typed input is reported while a preview waits.
    EXPECT_FALSE(model->sheets().typedInputSheets().empty());
    EXPECT_FALSE(model->sheets().sheetsOverDetail().empty());
    ASSERT_TRUE(sheet->importButton()->isEnabled());

    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window().findChild<ImportSheet*>() == nullptr; }, 30000));
    EXPECT_FALSE(model->importArea().showingImport());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Imported 2 secrets into shared");
    EXPECT_EQ(memory->secret("shared", "A")->value, toBytes("3"));
    EXPECT_TRUE(model->sheets().typedInputSheets().empty());
    EXPECT_TRUE(model->sheets().sheetsOverDetail().empty());
}

TEST_F(ImportSheetTest, PickingAnotherProjectResortsThePreview) {
    addSecret("web", "API_KEY");
    addProject("api");
    window();
    model->selection().setSelectedProject("web");
    model->importArea().setShowingImport(true);
    ImportSheet* sheet = waitForSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    clipboard->copyFromOtherProgram("API_KEY=new\n");
    QTest::mouseClick(sheet->pasteButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->fromText(), "From clipboard (cleared after import)");
    EXPECT_EQ(previewRows(*sheet), (QStringList{"Will overwrite (1)", "API_KEY"}));
    sheet->projectPicker()->setCurrentIndex(sheet->projectPicker()->findData("api"));
    EXPECT_EQ(previewRows(*sheet), (QStringList{"Will add (1)", "API_KEY"}));

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->importArea().showingImport(); }, 30000));
    // Cancel leaves the clipboard alone.
    EXPECT_EQ(clipboard->text(), QString("API_KEY=new\n"));
}

} // namespace
} // namespace orrindel
