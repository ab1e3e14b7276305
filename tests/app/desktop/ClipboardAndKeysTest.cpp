// Revealed values and typed line breaks on the X display, as another program sees them: the
// selection and the clipboard are read back with xclip while the window keeps running.

#include "app/deleting/DeletionModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/TrashValue.h"
#include "app/model/ConcealedClipboard.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/SystemClipboard.h"
#include "tests/app/editor/EditorFixture.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>

namespace orrindel::testing {
namespace {

// Puts the real system clipboard into the fixture from the constructor, so it is in place before a
// test body opens a window. Copies then reach the X server, where a separate process can read
// them.
class DesktopTest : public EditorFixture {
  protected:
    DesktopTest() { systemClipboard = std::make_shared<SystemClipboard>(); }

    void SetUp() override {
        // A skip raised here also keeps the test body from running, so the tests below may count
        // on both an X display and xclip.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X display";
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "needs xclip";
    }

    // What another program reads from the selection ("clipboard" or "primary") as the target;
    // nothing when the selection offers no such target or has no owner. Events keep running
    // meanwhile, so this application can answer.
    static std::optional<QByteArray> otherProgramReads(const QString& selection,
                                                       const QString& target = "UTF8_STRING") {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              selection, QStringLiteral("-t"), target});
        // Waiting with QProcess's own blocking call would stall this application's event loop. As
        // the selection's owner it has to answer xclip's request, so each would wait for the
        // other.
        if (!waitFor([&] { return xclip.state() == QProcess::NotRunning; })) {
            ADD_FAILURE() << "xclip never finished";
            xclip.kill();
            // Blocking is fine at this point, since a killed xclip no longer needs an answer.
            xclip.waitForFinished();
            return std::nullopt;
        }
        // xclip exits with an error when it can't get the target. That isn't a failure here:
        // callers decide whether an empty answer is expected.
        if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
            return std::nullopt;
        return xclip.readAllStandardOutput();
    }

    // A mouse drag from the first character to the end of the text.
    static void dragAcross(QPlainTextEdit* view) {
        // A new cursor starts at position 0, and cursorRect gives viewport coordinates. The mouse
        // events therefore go to the viewport, not to the view around it.
        QTextCursor cursor(view->document());
        const QPoint from = view->cursorRect(cursor).center();
        cursor.movePosition(QTextCursor::End);
        const QPoint to = view->cursorRect(cursor).center();
        QWidget* port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        QTest::mouseMove(port, to);
        // The release matters: on X, Qt's text widgets normally hand a mouse selection to the
        // primary selection at this moment, which is what the caller checks for.
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    }

    SecretDetail* revealApiKey() {
        addSecret("my-app", "API_KEY");
        showProject("my-app");
        selectSecret("my-app/API_KEY");
        SecretDetail* detail = pane();
        // ASSERT macros need a function that returns void, so the failure is recorded here and the
        // null is passed on for the test to stop at.
        EXPECT_NE(detail, nullptr);
        if (!detail)
            return nullptr;
        detail->revealButton()->click();
        EXPECT_TRUE(detail->isRevealed());
        return detail;
    }
};

// Every place that shows a revealed value, and how to reach it.
struct Place {
    // Becomes the end of the test's name, so it must be unique in the table and made of characters
    // GoogleTest accepts there.
    const char* name;
    QString value;
    // Takes the base fixture because the class the tests run on is declared further down; the
    // lambdas cast to it.
    std::function<QPlainTextEdit*(DesktopTest&)> show;
};

class RevealedValueTest : public DesktopTest, public ::testing::WithParamInterface<Place> {
  public:
    // The fixture's helpers, for the table's lambdas.
    using DesktopTest::revealApiKey;
    SecretDetail* detail() { return pane(); }
    RecentlyDeletedView* recentlyDeleted() {
        // The deleted secret is the only one, so its row is the first. Events are processed after
        // the sidebar changes and before the view is looked up, and a null view is returned for
        // the test to report.
        addSecret("web", "A");
        window();
        model->deletionArea().deleteSecret(summary("web/A"));
        model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
        QApplication::processEvents();
        RecentlyDeletedView* view = window().recentlyDeleted();
        if (view)
            view->select(model->deletionArea().trashRows()[0].id);
        return view;
    }
};

// Follows one value through each way out: dragging must not put it in the primary selection,
// Ctrl+C must offer it with the password manager hint, and after the delay it must be gone from
// the clipboard.
TEST_P(RevealedValueTest, ReachesOtherProgramsOnlyThroughTheConcealedClipboard) {
    const Place& place = GetParam();
    QPlainTextEdit* view = place.show(*this);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    ASSERT_EQ(view->toPlainText(), place.value);
    view->setFocus();

    dragAcross(view);
    // Without this check, a drag that selected nothing would make the primary selection test below
    // pass for the wrong reason.
    ASSERT_EQ(view->textCursor().selectedText(), place.value) << "the drag selects the value";
    const auto primary = otherProgramReads(QStringLiteral("primary"));
    EXPECT_FALSE(primary && primary->contains(place.value.toUtf8()))
        << "selecting put the value in the primary selection";

    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(otherProgramReads(QStringLiteral("clipboard")), place.value.toUtf8());
    // TARGETS is the X convention for asking a selection's owner which formats it offers, so this
    // reads the list of formats and not the value.
    const auto targets = otherProgramReads(QStringLiteral("clipboard"), QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets);
    EXPECT_TRUE(targets->contains(SystemClipboard::passwordManagerHint)) << targets->toStdString();
    EXPECT_EQ(otherProgramReads(QStringLiteral("clipboard"),
                                QString::fromLatin1(SystemClipboard::passwordManagerHint)),
              QByteArray("secret"));

    // No real time is waited: the fixture's clock moves by exactly the delay, then the deadlines
    // that have come due are run. Both steps are needed, in this order.
    clock->advance(ConcealedClipboard::clearDelay);
    deadlines->fireDue();
    // An empty answer and one without the value both pass, since a cleared clipboard may have no
    // owner at all.
    const auto after = otherProgramReads(QStringLiteral("clipboard"));
    EXPECT_FALSE(after && after->contains(place.value.toUtf8())) << "the copy was never cleared";
}

// Every entry runs the whole test, under names that end in the place, such as DetailPane.
INSTANTIATE_TEST_SUITE_P(
    Places, RevealedValueTest,
    ::testing::Values(Place{"DetailPane", QStringLiteral("value of API_KEY"),
                            [](DesktopTest& test) -> QPlainTextEdit* {
                                // The cast holds because only RevealedValueTest calls these
                                // lambdas, always with itself.
                                auto& self = static_cast<RevealedValueTest&>(test);
                                SecretDetail* detail = self.revealApiKey();
                                return detail ? detail->revealedView() : nullptr;
                            }},
                      Place{"InPlaceEditor", QStringLiteral("value of API_KEY"),
                            [](DesktopTest& test) -> QPlainTextEdit* {
                                auto& self = static_cast<RevealedValueTest&>(test);
                                SecretDetail* detail = self.revealApiKey();
                                if (!detail)
                                    return nullptr;
                                // Editing starts from the revealed state, and the test then
                                // expects the editor to show the same plain text as the pane did.
                                detail->editButton()->click();
                                return detail->inPlaceEditor();
                            }},
                      Place{"RecentlyDeleted", QStringLiteral("value of A"),
                            [](DesktopTest& test) -> QPlainTextEdit* {
                                auto& self = static_cast<RevealedValueTest&>(test);
                                RecentlyDeletedView* view = self.recentlyDeleted();
                                // Found by type below the details, and only after a row was
                                // selected. If it is absent, the null ends the test at its first
                                // assertion instead of crashing here.
                                auto* value =
                                    view ? view->details()->findChild<TrashValue*>() : nullptr;
                                if (!value)
                                    return nullptr;
                                value->revealButton()->click();
                                return value->revealedView();
                            }}),
    [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

// Shift+Return types the text widget's line separator; the value keeps a line feed instead, in
// what is stored and in what is copied.
struct Editor {
    const char* name;
    // Opens the editor for the secret TOKEN in my-app, empty and focused.
    std::function<QPlainTextEdit*(DesktopTest&)> open;
    // Stores what was typed.
    std::function<void(DesktopTest&)> save;
};

// The fixture's helpers are protected and the table's lambdas stand outside the class, so the
// using lines make them public.
class TypedLineBreakTest : public DesktopTest, public ::testing::WithParamInterface<Editor> {
  public:
    using DesktopTest::openAddSheet;
    using DesktopTest::pane;
    using DesktopTest::selectSecret;
    using DesktopTest::showProject;
    using DesktopTest::waitFor;
    using DesktopTest::window;

    // The detail pane of the secret TOKEN in my-app, editing; null when it didn't show.
    SecretDetail* editToken() {
        // The secret already has a stored value, so an editor opened on it may start with text
        // that has to be cleared before typing.
        addSecret("my-app", "TOKEN");
        showProject("my-app");
        selectSecret("my-app/TOKEN");
        SecretDetail* detail = pane();
        if (detail)
            detail->editButton()->click();
        return detail;
    }
};

// Copying comes before saving because saving closes the editor.
TEST_P(TypedLineBreakTest, IsStoredAndCopiedAsALineFeed) {
    QPlainTextEdit* editor = GetParam().open(*this);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClicks(editor, "ab");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, "cd");
    // Looks at the raw text because toPlainText already turns the separator into a line feed and
    // would hide which one was typed. If the widget held a plain line feed, the checks below would
    // prove nothing.
    ASSERT_TRUE(editor->document()->toRawText().contains(QChar::LineSeparator))
        << "the widget typed something else than its line separator";

    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    // Five bytes are expected. A separator that slipped through would take three bytes in UTF-8
    // instead of one, making seven.
    EXPECT_EQ(otherProgramReads(QStringLiteral("clipboard")), QByteArray("ab\ncd"));

    GetParam().save(*this);
    const auto stored = memory->secret("my-app", "TOKEN");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, toBytes("ab\ncd"));
}

INSTANTIATE_TEST_SUITE_P(
    Editors, TypedLineBreakTest,
    ::testing::Values(Editor{"NewSecret",
                             [](DesktopTest& test) -> QPlainTextEdit* {
                                 auto& self = static_cast<TypedLineBreakTest&>(test);
                                 // Adds the project alone: TOKEN must not exist yet, since the
                                 // sheet is what creates it.
                                 self.addProject("my-app");
                                 self.showProject("my-app");
                                 AddSecretSheet* sheet = self.openAddSheet();
                                 if (!sheet)
                                     return nullptr;
                                 QTest::keyClicks(sheet->nameField(), "TOKEN");
                                 sheet->valueEditor()->setFocus();
                                 return sheet->valueEditor();
                             },
                             [](DesktopTest& test) {
                                 auto& self = static_cast<TypedLineBreakTest&>(test);
                                 auto* sheet = self.window().findChild<AddSecretSheet*>();
                                 // A failed ASSERT leaves only this lambda. The test body carries
                                 // on and then fails at its own check for the stored secret.
                                 ASSERT_NE(sheet, nullptr);
                                 sheet->addButton()->click();
                                 // The sheet disappearing is the sign that adding has finished, so
                                 // the store is read only after that.
                                 ASSERT_TRUE(self.waitFor(
                                     [&] { return !self.window().findChild<AddSecretSheet*>(); }));
                             }},
                      Editor{"InPlaceEditor",
                             [](DesktopTest& test) -> QPlainTextEdit* {
                                 SecretDetail* detail =
                                     static_cast<TypedLineBreakTest&>(test).editToken();
                                 if (!detail)
                                     return nullptr;
                                 detail->revealButton()->click();
                                 detail->inPlaceEditor()->setFocus();
                                 // The editor opens with the stored value in it. Left there, it
                                 // would mix with the typed text and neither the copy nor the
                                 // stored value would be "ab", a line feed and "cd".
                                 detail->inPlaceEditor()->selectAll();
                                 QTest::keyClick(detail->inPlaceEditor(), Qt::Key_Delete);
                                 return detail->inPlaceEditor();
                             },
                             [](DesktopTest& test) {
                                 auto& self = static_cast<TypedLineBreakTest&>(test);
                                 self.pane()->doneButton()->click();
                                 // Checked right after the click, without waiting, so Done has to
                                 // leave editing at once.
                                 EXPECT_FALSE(self.pane()->isEditing());
                             }},
                      Editor{"ReplacementEditor",
                             [](DesktopTest& test) -> QPlainTextEdit* {
                                 SecretDetail* detail =
                                     static_cast<TypedLineBreakTest&>(test).editToken();
                                 if (!detail)
                                     return nullptr;
                                 // This editor takes a new value instead of changing the old one,
                                 // so unlike the in-place editor it needs neither revealing nor
                                 // clearing.
                                 detail->replaceButton()->click();
                                 detail->newValueEditor()->setFocus();
                                 return detail->newValueEditor();
                             },
                             [](DesktopTest& test) {
                                 auto& self = static_cast<TypedLineBreakTest&>(test);
                                 self.pane()->doneButton()->click();
                                 EXPECT_FALSE(self.pane()->isEditing());
                             }}),
    [](const ::testing::TestParamInfo<Editor>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel::testing
