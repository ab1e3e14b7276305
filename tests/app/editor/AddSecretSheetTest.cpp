// The New Secret sheet, driven through the main window: names, values, files and refusals.

#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/DangerLabel.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "core/store/StoreError.h"
#include "kit/Accent.h"
#include "kit/Environment.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/kit/Palettes.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <array>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace orrindel {
namespace {

// These tests drive the New Secret sheet the way a user does and check what reaches the store.
// Most of them add a project, show it, open the sheet over it, fill in the name and a value or
// file, then add and read the result back from the in-memory store. Files come from a temporary
// directory each test owns, through a picker that answers at once. The last tests make the store
// fail or pause changes, to pin down which messages belong to the sheet and which stay as the
// window's alert. Two free functions measure rendered colours for the kind buttons.
class AddSecretSheetTest : public testing::EditorFixture {
  protected:
    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // before the path is handed back. Binary mode writes the bytes as given. Using a name twice in
    // one test overwrites the first file.
    std::filesystem::path writeFile(const std::string& name, const std::string& content) {
        const auto path = std::filesystem::path(files.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // The sheet's file dialog answers with this file.
    void chooseFile(AddSecretSheet* sheet, const std::filesystem::path& path) {
        // The picker keeps its own copy of the path, as the sheet holds it after this helper
        // returns. It calls done inside click(), so callers can check the outcome on the next line
        // without waiting.
        sheet->setFilePicker([path](QWidget*, auto done) { done(path); });
        sheet->setKind(SecretKind::file);
        sheet->chooseFileButton()->click();
    }

    // The sheet over my-app, holding API_KEY and a value, ready to add.
    AddSecretSheet* sheetForApiKey() {
        addProject("my-app");
        showProject("my-app");
        AddSecretSheet* sheet = openAddSheet();
        // ASSERT_NE can't be used in a function that returns a value, so a missing sheet is passed
        // on as null and each caller asserts on it before use.
        if (sheet) {
            QTest::keyClicks(sheet->nameField(), "API_KEY");
            QTest::keyClicks(sheet->valueEditor(), "v");
        }
        return sheet;
    }

    QTemporaryDir files;
};

// Keeps the prompt apart from what a screen reader hears: the field is announced as "Name", and
// the upper-case prompt must not turn up as its description too.
TEST_F(AddSecretSheetTest, TheNameFieldIsNamedButNotDescribedByItsPrompt) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    QAccessibleInterface* name = QAccessible::queryAccessibleInterface(sheet->nameField());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(QAccessible::Name), "Name");
    EXPECT_EQ(name->text(QAccessible::Description), "");
    EXPECT_EQ(sheet->nameField()->prompt(), "NAME");
}

TEST_F(AddSecretSheetTest, NameProblemsKeepAddDisabled) {
    addSecret("my-app", "API_KEY");
    // TOKEN exists only in the other project, so the "token" case below proves that names have to
    // be unique within a project and not across all of them.
    addSecret("other", "TOKEN");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    // With a value in place first, the state of the Add button in every case depends on the name
    // alone.
    QTest::keyClicks(sheet->valueEditor(), "value");

    struct Case {
        const char* typed;
        QString problem;
    };
    // Typed letters are upper-cased before they are judged: api_key becomes API_KEY and clashes
    // with the stored one, while token becomes TOKEN and is free in my-app. 1abc fails for its
    // leading digit.
    const Case cases[] = {
        {"1abc", "Use UPPER_CASE letters, digits and underscores, not starting with a digit."},
        {"api_key", "API_KEY already exists in my-app."},
        {"token", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        sheet->nameField()->clear();
        QTest::keyClicks(sheet->nameField(), c.typed);
        EXPECT_EQ(sheet->nameProblemLabel()->isVisible(), !c.problem.isEmpty()) << c.typed;
        EXPECT_EQ(sheet->nameProblemLabel()->text(), c.problem) << c.typed;
        // An empty name shows no message but still keeps Add disabled, so the absence of a problem
        // text doesn't mean that the name can be used.
        EXPECT_EQ(sheet->addButton()->isEnabled(), std::string(c.typed) == "token") << c.typed;
    }
}

TEST_F(AddSecretSheetTest, UpperCasingKeepsTheCursor) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), "APIKEY");
    // The cursor stands between API and KEY. Typing "_" and "x" there moves it from 3 to 5, with
    // the x upper-cased in place. Replacing the text with a plain setText() would send the cursor
    // to the end, at 8.
    sheet->nameField()->setCursorPosition(3);
    QTest::keyClicks(sheet->nameField(), "_x");
    EXPECT_EQ(sheet->nameField()->text(), "API_XKEY");
    EXPECT_EQ(sheet->nameField()->cursorPosition(), 5);
}

TEST_F(AddSecretSheetTest, FilesFillTheNameAndRespectTheLimit) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);

    // One byte over the limit. The refusal must leave the sheet as it was: no file is held, and
    // the name isn't filled in from a file that wasn't taken.
    chooseFile(sheet, writeFile("too-big.bin", std::string(512'001, 'x')));
    EXPECT_EQ(sheet->failureLabel()->text(), "File too large. Files up to 512 KB can be stored.");
    EXPECT_TRUE(sheet->failureLabel()->isVisible());
    EXPECT_FALSE(sheet->file());
    EXPECT_TRUE(sheet->nameField()->text().isEmpty());

    // A pipe nobody writes to answers at once instead of hanging the window.
    const auto fifo = std::filesystem::path(files.path().toStdString()) / "fifo";
    // The mode lets the owner read the pipe, so the refusal comes from the kind of file and not
    // from its permissions. A plain blocking open would wait here for a writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    chooseFile(sheet, fifo);
    EXPECT_EQ(sheet->failureLabel()->text(),
              "Couldn't read fifo: Only regular files can be stored.");

    // Exactly the limit is accepted, and a good file clears the message of the one before. The
    // name is built from the file's: the extension goes, the dash becomes an underscore, the
    // letters are upper-cased and _PATH is added. The content isn't valid JSON, which doesn't
    // matter, as it is stored without being parsed.
    chooseFile(sheet, writeFile("service-account.json", std::string(512'000, '{')));
    EXPECT_TRUE(sheet->failure().isEmpty());
    EXPECT_FALSE(sheet->failureLabel()->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "SERVICE_ACCOUNT_PATH");
    EXPECT_EQ(sheet->dropZoneLabel()->text(), "service-account.json");
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();

    const auto stored = memory->secret("my-app", "SERVICE_ACCOUNT_PATH");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value.size(), 512'000u);
    EXPECT_EQ(stored->metadata.kind, SecretKind::file);
    EXPECT_EQ(stored->metadata.filename, std::optional<std::string>("service-account.json"));
    EXPECT_EQ(stored->metadata.byteCount, std::optional<std::int64_t>(512'000));
    // Adding also selects the new secret, so the detail pane is already showing it, with a file
    // row in place of a value row.
    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->fileRow()->isVisible());
    EXPECT_EQ(detail->fileNameLabel()->text(), "service-account.json");
    // Sizes are shown in units of 1000 bytes: 512'000 bytes read as 512 KB.
    EXPECT_EQ(detail->fileSizeLabel()->text(), "512 KB");
    EXPECT_FALSE(detail->valueRow()->isVisible());
}

TEST_F(AddSecretSheetTest, ADroppedFileSwitchesToFileAndKeepsATypedName) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->nameField(), "cert");
    QTest::keyClicks(sheet->valueEditor(), "typed");

    // Two files are dropped at once. The sheet holds one, and the first in the list wins.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(writeFile("a.pem", "A").string())),
                  QUrl::fromLocalFile(QString::fromStdString(writeFile("b.pem", "B").string()))});
    EXPECT_TRUE(sheet->acceptDrop(&data));
    EXPECT_EQ(sheet->kind(), SecretKind::file);
    ASSERT_TRUE(sheet->file());
    EXPECT_EQ(sheet->file()->filename, "a.pem");
    // The typed name, upper-cased, outlives the drop. A name is taken from the file only when the
    // field is still empty, as in the limit test above.
    EXPECT_EQ(sheet->nameField()->text(), "CERT");

    // Back to text: the typed value is still there and is what gets added.
    sheet->textKindButton()->click();
    EXPECT_EQ(sheet->valueEditor()->toPlainText(), "typed");
    sheet->addButton()->click();
    const auto stored = memory->secret("my-app", "CERT");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, toBytes("typed"));
    // The kind chosen when Add is clicked decides what is stored. The dropped file leaves no trace
    // in the secret.
    EXPECT_EQ(stored->metadata.kind, SecretKind::text);
}

// A screen reader checks the kind buttons with their toggle action, which clicks nothing.
TEST_F(AddSecretSheetTest, TheKindFollowsAnAccessibleToggle) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    auto toggle = [](QAbstractButton* button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        // A failed ASSERT in a lambda leaves only the lambda, so the test itself goes on to the
        // checks below.
        ASSERT_TRUE(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(sheet->fileKindButton());
    EXPECT_EQ(sheet->kind(), SecretKind::file);
    // isVisibleTo() asks whether the drop zone is hidden relative to the sheet, whatever the state
    // of the window around it.
    EXPECT_TRUE(sheet->dropZone()->isVisibleTo(sheet));
    toggle(sheet->textKindButton());
    EXPECT_EQ(sheet->kind(), SecretKind::text);
    EXPECT_FALSE(sheet->dropZone()->isVisibleTo(sheet));
}

// How far apart two colours look: the distance between them in CIE L*a*b* (1976), which weighs
// lightness and hue as the eye does. Two greys a few steps apart are about 5; 25 is plain.
double difference(const QColor& one, const QColor& other) {
    // Turns a colour into its L*, a* and b*, in three steps: undo the sRGB curve, go to XYZ, then
    // scale to the eye's response.
    auto lab = [](const QColor& c) {
        auto linear = [](double v) {
            // The sRGB curve has a straight part near black and a power curve above it. Channels
            // arrive as 0 to 1, the range these constants expect.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double r = linear(c.redF());
        const double g = linear(c.greenF());
        const double b = linear(c.blueF());
        // D65 white.
        auto f = [](double t) {
            // The cube root is too steep close to zero, so small values take a straight line that
            // meets it at the threshold.
            return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
        };
        // Each sum is divided by the white point, so white gives 1 for all three. That makes L*
        // 116 - 16 = 100 and both a* and b* about 0. Black gives 16/116 for all three, hence L* 0.
        const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
        const double y = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
        const double z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
        return std::array<double, 3>{116 * y - 16, 500 * (x - y), 200 * (y - z)};
    };
    const auto a = lab(one);
    const auto b = lab(other);
    // The straight-line distance in the three coordinates. Black against white is about 100, which
    // gives a scale for the threshold used below.
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The face of a segment: a pixel inside its left end, clear of its label.
QColor faceOf(QAbstractButton* segment) {
    // grab() renders the button itself instead of reading the screen, so windows lying over it
    // don't change the colour. The offset of 6 counts pixels of that image.
    const QImage image = segment->grab().toImage();
    return image.pixelColor(6, image.height() / 2);
}

TEST_F(AddSecretSheetTest, TheChosenKindStandsOutInLightAndDark) {
    addProject("my-app");
    showProject("my-app");
    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    // The desktop's accent, and the application's own.
    for (const kit::Accent& accent : {kit::Accent::presets()[0], kit::Accent::presets()[1]})
        for (bool dark : {false, true}) {
            // Palette and accent are both set before a kind is chosen, so the pixels read below
            // are painted with this combination. Two accents, two palettes and two kinds make
            // eight rounds.
            sheet->setPalette(dark ? testing::darkPalette() : testing::lightPalette());
            kit::setAccent(sheet, accent);
            for (SecretKind kind : {SecretKind::text, SecretKind::file}) {
                sheet->setKind(kind);
                QAbstractButton* chosen =
                    kind == SecretKind::text ? sheet->textKindButton() : sheet->fileKindButton();
                QAbstractButton* other =
                    kind == SecretKind::text ? sheet->fileKindButton() : sheet->textKindButton();
                // Confirms that the check mark moved to the expected button before any pixels are
                // compared. Otherwise a colour failure could really be a selection failure.
                ASSERT_TRUE(chosen->isChecked());
                // Both faces are taken in the same state, one checked and one not, so the
                // difference between them comes from the choice alone.
                const QColor chosenFace = faceOf(chosen);
                const QColor otherFace = faceOf(other);
                // The chosen one in the accent, as the kit marks what is chosen.
                EXPECT_EQ(chosenFace.name(), accent.fill().resolve(chosen).name())
                    << accent.name.toStdString() << (dark ? ", dark" : ", light");
                EXPECT_GE(difference(chosenFace, otherFace), 25)
                    << accent.name.toStdString() << (dark ? ", dark: " : ", light: ")
                    << chosen->text().toStdString() << " chosen, "
                    << chosenFace.name().toStdString() << " beside "
                    << otherFace.name().toStdString();
            }
        }
}

TEST_F(AddSecretSheetTest, ARefusalShowsInTheSheetOnlyWhenThisAddRaisedIt) {
    AddSecretSheet* sheet = sheetForApiKey();
    ASSERT_NE(sheet, nullptr);

    // The store fails: its message moves into the sheet and the window shows no alert.
    store->fail(testsupport::StoreOp::addSecret,
                std::make_exception_ptr(StoreError::unavailable("locked")), 1);
    sheet->addButton()->click();
    EXPECT_FALSE(sheet->failure().isEmpty());
    EXPECT_FALSE(model->alert());
    EXPECT_TRUE(sheet->isVisible());

    // Paused with another alert already up: that alert is not the sheet's to take.
    model->onboardingArea().setAwaitingSync(true);
    model->setAlert(AppAlert::make("Backup failed", "The backup folder is gone."));
    // Calls add() directly, since click() does nothing on a disabled button and the refusal inside
    // add() is what is tested.
    sheet->add();
    // With someone else's alert up, the sheet can't tell its own reason from it, so it falls back
    // to a general sentence and leaves the alert alone.
    EXPECT_EQ(sheet->failure(), "API_KEY couldn't be added.");
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Backup failed");

    // Paused with no alert up: the refusal is this call's own.
    model->setAlert(std::nullopt);
    sheet->add();
    EXPECT_FALSE(sheet->failure().isEmpty());
    // The alert raised during this call is moved into the sheet, so the text is the specific
    // reason and not the general sentence from the round before.
    EXPECT_NE(sheet->failure(), "API_KEY couldn't be added.");
    EXPECT_FALSE(model->alert());
    // None of the three attempts may have stored anything.
    EXPECT_FALSE(memory->secret("my-app", "API_KEY"));
}

// The reload after a failed add fails as well: the sheet says why the add failed, and the alert of
// the reload stays in the window, as it is not the sheet's.
TEST_F(AddSecretSheetTest, TheSheetShowsWhyTheAddFailedNotWhatFailedAfterIt) {
    AddSecretSheet* sheet = sheetForApiKey();
    ASSERT_NE(sheet, nullptr);
    // The failures are set up only after the sheet is open, so that loading the library for the
    // window doesn't use up the one meant for the reload.
    store->fail(testsupport::StoreOp::addSecret,
                std::make_exception_ptr(StoreError::unavailable("the add")), 1);
    store->fail(testsupport::StoreOp::listSecrets,
                std::make_exception_ptr(StoreError::unavailable("the reload")), 1);
    sheet->add();
    EXPECT_EQ(sheet->failure().toStdString(), StoreError::unavailable("the add").message());
    ASSERT_TRUE(model->alert());
    // Both errors are of the same kind and differ only in their text, which is how the test tells
    // whose message ended up where.
    EXPECT_EQ(model->alert()->message, StoreError::unavailable("the reload").message());
    EXPECT_TRUE(sheet->isVisible());
}

} // namespace
} // namespace orrindel
