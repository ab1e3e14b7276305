// The Import sheet in the main window on the offscreen platform: opened by the import link,
// previewing a linked file, switching the project, and importing.

#include "app/transfer/views/ImportSheet.h"
#include "app/main/MainWindow.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "core/tool/HandOffRequest.h"
#include "tests/app/support/ModelFixture.h"
#include "tests/app/support/PresentedSheets.h"

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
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

// A link's path can hold what would break the From line in two, turn its text around or hide in
// it (a line separator, a right-to-left override, a tag and a zero-width space): it shows them
// escaped, in the order the path has them.
TEST_F(ImportSheetTest, TheFromLineShowsALinksPathEscaped) {
    auto file = std::filesystem::path(folder.path().toStdString()) /
                "x\u202Etxt.vne\u2028u\U000E0041\u200Bv" / ".env";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "A=1\n";
    window();
    model->importArea().handleImportLink(link("shared", file));
    ImportSheet* sheet = waitForSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->fromText().isEmpty(); }, 30000));
    const std::string shown = file.parent_path().parent_path().string() +
                              "/x\\u202etxt.vne\\u2028u\\U000e0041\\u200bv/.env";
    EXPECT_EQ(sheet->fromText().toStdString(), "From " + shown);

    // So does the alert that the file still holds the values.
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window().findChild<ImportSheet*>() == nullptr; }, 30000));
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->message,
              shown + " still holds it in plain text. Delete it when your commands use kelto.");
}

// A link to a file that isn't there says so on the sheet's failure line, with the path escaped
// (a link holds no control characters, but a right-to-left override and a line separator).
TEST_F(ImportSheetTest, TheFailureLineShowsAMissingFilesPathEscaped) {
    const auto folderPath = std::filesystem::path(folder.path().toStdString());
    window();
    model->importArea().handleImportLink(link("shared", folderPath / "x\u202Etxt\u2028y" / ".env"));
    ImportSheet* sheet = waitForSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->failureText().isEmpty(); }, 30000));
    EXPECT_EQ(sheet->failureText().toStdString(), "Couldn't preview it: no file at " +
                                                      folderPath.string() +
                                                      "/x\\u202etxt\\u2028y/.env.");
}

// The preview's row as its list paints it, with the keyboard's focus frame or without.
QImage paintedRow(QListView* list, int row, bool focused) {
    const QModelIndex index = list->model()->index(row, 0);
    const QSize size = list->visualRect(index).size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(list->palette().color(QPalette::Base));
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = QRect(QPoint(0, 0), size);
    option.widget = list;
    option.features |= QStyleOptionViewItem::WrapText;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.state |= QStyle::State_Active;
    option.state.setFlag(QStyle::State_HasFocus, focused);
    list->itemDelegate()->paint(&painter, option, index);
    return image;
}

// The preview's rows are the Export sheet's: as high, with the text as far in; the keyboard's
// frame round the first header stays clear of its text.
TEST_F(ImportSheetTest, PreviewRowsAreTheExportSheetsAndTheFocusFrameLeavesTheTextWhole) {
    auto file = writeEnv("A=1\nB=2\nC=3\nbad line\n");
    window();
    model->importArea().handleImportLink(link("shared", file));
    ImportSheet* sheet = waitForSheet();
    ASSERT_TRUE(sheet);
    QListView* list = sheet->preview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 6; }, 30000));
    ASSERT_EQ(list->model()->index(0, 0).data().toString(), "Will add (3)");
    for (int row = 0; row < list->model()->rowCount(); ++row)
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).height(), ExportKeyCard::rowHeight)
            << list->model()->index(row, 0).data().toString().toStdString();

    const QImage plain = paintedRow(list, 0, false);
    const QImage framed = paintedRow(list, 0, true);
    const QRgb background = list->palette().color(QPalette::Base).rgba();
    QRect text;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != background)
                text |= QRect(x, y, 1, 1);
    ASSERT_FALSE(text.isEmpty()) << "the header draws nothing";
    EXPECT_GE(text.left(), ExportKeyCard::rowPadding) << "the text isn't as far in as Export's";
    // The frame is what focus changes; its edge is the outermost of that, and the text lies
    // inside it with room to spare.
    QRect frame;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != framed.pixel(x, y))
                frame |= QRect(x, y, 1, 1);
    ASSERT_FALSE(frame.isEmpty()) << "no focus frame is drawn";
    EXPECT_TRUE(frame.adjusted(2, 2, -2, -2).contains(text))
        << "the focus frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << " runs through the header's text " << text.x() << "," << text.y()
        << " " << text.width() << "x" << text.height();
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
    // The picker keeps its items: a screen reader holds on to the one it read last.
    QComboBox* picker = sheet->projectPicker();
    QAccessibleInterface* web =
        QAccessible::queryAccessibleInterface(picker)->child(0)->child(picker->findData("web"));
    ASSERT_NE(web, nullptr);
    picker->setCurrentIndex(picker->findData("api"));
    EXPECT_EQ(previewRows(*sheet), (QStringList{"Will add (1)", "API_KEY"}));
    EXPECT_TRUE(web->isValid()) << "the picker's items were made again";
    EXPECT_EQ(web->text(QAccessible::Name), "web");

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->importArea().showingImport(); }, 30000));
    // Cancel leaves the clipboard alone.
    EXPECT_EQ(clipboard->text(), QString("API_KEY=new\n"));
}

} // namespace
} // namespace orrindel
