/*
 * Checks that very long names neither widen a view nor push its controls out, and that a shortened
 * name stays whole in the tooltip and for a screen reader. LongNamesLayout opens the main window
 * on one secret, LongNamesInSheets runs one test over a table of functions that open a dialog, and
 * LongNamesWhileWaiting covers the setup window. overflows lists what doesn't fit, and namesShown
 * tells as bits which names it met. A view must be on screen before it is measured, since both
 * skip hidden widgets, and its layout may settle late, so some tests first wait for overflows to
 * come back empty.
 */
#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/common/WindowPresentations.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/NameSheet.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/TrashTexts.h"
#include "app/main/UndoBanner.h"
#include "app/main/WindowConfirmations.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalList.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportSession.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/ImportSheet.h"
#include "kit/CopyButton.h"
#include "kit/ElidedComboBox.h"
#include "kit/HoverTip.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/LabelTextWidth.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

#include <fstream>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// Names as long as the name rules allow (they set no limit), made of the widest characters
// they allow, and a file name in wide characters.
struct LongNames {
    const char* what;
    std::string project;
    std::string secret;
};

// GoogleTest finds this by the parameter's type and prints the text in a failure, not the bytes of
// the struct.
void PrintTo(const LongNames& names, std::ostream* out) {
    *out << names.what;
}

// The length of the secret's name also names the test, so no two cases may share it.
const LongNames cases[] = {
    {"66 characters in a 40-character project", std::string(40, 'w'), std::string(66, 'W')},
    {"200 characters in a 120-character project", std::string(120, 'm'), std::string(200, 'M')},
};

// Wide characters, as many as it takes to be too long for any pane.
std::string wideFileName() {
    std::string name;
    for (int i = 0; i < 6; ++i)
        name += "\u6a5f\u5bc6\u306e\u8a3c\u660e\u66f8\u30d5\u30a1\u30a4\u30eb\u3092\u4fdd"
                "\u5b58\u3057\u305f\u3068\u3053\u308d\u3067\u3059";
    return name + ".p12";
}
// Names as long as the longest, in the widest letters each rule allows: a secret's, its
// project's and a second project's.
struct SheetNames {
    // The three differ in their letter, two of them only in its case, because namesShown tells
    // them apart by their first four: mmmm, WWWW and wwww.
    std::string project = std::string(305, 'm');
    std::string secret = std::string(305, 'W');
    std::string other = std::string(305, 'w');
};

// Which of the names a view shows.
enum Shows { secretName = 1, projectName = 2, otherName = 4 };

// Qt lets an alert grow to this width before it wraps its text.
constexpr int kAlertWidth = 500;

// The text as a reader sees it, without markup. The choice between rich and plain is the one
// labelTextWidth makes, so both helpers take a label's text alike.
QString plain(const QString& text, Qt::TextFormat format) {
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

std::string describe(const QWidget* widget) {
    return std::string(widget->metaObject()->className()) + " \"" +
           widget->accessibleName().left(40).toStdString() + "\"";
}

// Empty when Qt has no accessible interface for the widget, so a check for a name in it fails
// instead of crashing.
QString accessible(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// What does not fit in a view: a text wider than its widget, a widget reaching sideways out of
// what holds it, a list that scrolls sideways.
std::vector<std::string> overflows(QWidget* view) {
    std::vector<std::string> found;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        // A window among the children, such as a popup, has a place of its own on the screen.
        // Skipping it also means that the parentWidget used below is not null.
        if (!widget->isVisible() || widget->isWindow())
            continue;
        const std::string name = describe(widget);
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
            const int room = label->contentsRect().width();
            // labelTextWidth rounds up, so one pixel is allowed: a text of 100.2 pixels counts as
            // 101 and still passes in a room of 100.
            if (labelTextWidth(label) > room + 1)
                found.push_back(name + " shows " + std::to_string(labelTextWidth(label)) +
                                " pixels of text in " + std::to_string(room));
        }
        // The size hint takes in the style's padding and an icon as well as the text, so a button
        // narrower than its hint is reported even where the letters alone would fit.
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button && button->sizeHint().width() > button->width())
            found.push_back(name + " is too narrow for its text");
        // The style says how much of the box is left for text beside the tick mark; the widget's
        // whole width would be too generous.
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            const int room =
                box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
            if (box->fontMetrics().horizontalAdvance(box->text()) > room)
                found.push_back(name + " is too narrow for its text");
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            // An ElidedComboBox is measured by the text it shows. Its currentText stays the whole
            // name, which would be reported as too wide even when the box shows it shortened.
            auto* elided = qobject_cast<kit::ElidedComboBox*>(combo);
            const QString shown = elided ? elided->shownText() : combo->currentText();
            if (combo->fontMetrics().horizontalAdvance(shown) > room)
                found.push_back(name + " is too narrow for its text");
        }
        // A maximum above zero means the content is wider than the area, whether or not the bar
        // itself is visible.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->maximum() > 0)
            found.push_back(name + " scrolls sideways");
        // Only the sideways position is checked, in the parent's coordinates: a widget 250 wide at
        // 300 in a parent 500 wide ends at 550 and is reported.
        QWidget* holder = widget->parentWidget();
        const int left = widget->mapTo(holder, QPoint(0, 0)).x();
        if (left < 0 || left + widget->width() > holder->width())
            found.push_back(name + " reaches out of its " + holder->metaObject()->className() +
                            " (" + std::to_string(left) + " + " + std::to_string(widget->width()) +
                            " in " + std::to_string(holder->width()) + ")");
    }
    return found;
}

// Where the full names show in a view: each widget that shows a part of one must show it
// shortened, whole in its tooltip and its accessible name. Gives the names found.
int namesShown(QWidget* root, const SheetNames& names) {
    // The bits of Shows are gathered here: a secret's and a project's name give 1 | 2 = 3, and a
    // name met in several widgets counts once.
    int found = 0;
    const std::pair<int, std::string> all[] = {
        {secretName, names.secret}, {projectName, names.project}, {otherName, names.other}};
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString shown;
        QString whole;
        // A combo box tells a screen reader its choice as its value; a label or a button has its
        // text in its name.
        if (auto* combo = qobject_cast<kit::ElidedComboBox*>(widget)) {
            shown = combo->shownText();
            whole = accessible(widget, QAccessible::Value);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            shown = plain(label->text(), label->textFormat());
            whole = accessible(widget, QAccessible::Name);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            shown = button->text();
            whole = accessible(widget, QAccessible::Name);
        } else {
            // Other widgets are passed over, among them line edits and plain combo boxes, so a
            // name in a text field is not expected to be shortened.
            continue;
        }
        for (const auto& [which, name] : all) {
            const QString full = QString::fromStdString(name);
            // A shortened name still shows a few of its letters.
            if (!shown.contains(full.left(4)))
                continue;
            // The bit is set even when a check below fails, so a name shown badly is reported as
            // such and not also as missing.
            found |= which;
            const std::string at = describe(widget);
            // Both halves are needed: an ellipsis may belong to some other part of the text, and a
            // text without the whole name may have been cut off with no sign of it.
            EXPECT_TRUE(shown.contains(QChar(0x2026)) && !shown.contains(full))
                << at << " shows the name unshortened";
            EXPECT_TRUE(whole.contains(full)) << at << " names it shortened";
            EXPECT_TRUE(kit::HoverTip::shown(widget).contains(full))
                << at << " has no tooltip with it";
            // A description equal to the name would have a screen reader read the long name twice.
            EXPECT_NE(accessible(widget, QAccessible::Description),
                      accessible(widget, QAccessible::Name))
                << at << " repeats its name as its description";
        }
    }
    return found;
}

// The main window at its default size, showing one secret.
class LongNamesLayout : public MainWindowOnDisplay,
                        public ::testing::WithParamInterface<LongNames> {
  protected:
    // The secret must be in the store already, since the model is loaded here. The ID is the
    // project and the name with a slash between, so what stands before the first slash is the
    // project to select in the sidebar.
    void open(const std::string& id) {
        setupDoneBefore();
        loadedModel();
        showMainWindow();
        const auto slash = id.find('/');
        model->selection().setSidebarSelection(SidebarItem::project(id.substr(0, slash)));
        model->selection().setSelectedSecretIDs({id});
        settle();
    }
    // Null when the detail column holds something other than a secret's pane; the tests that use
    // it assert it first.
    SecretDetail* pane() const { return qobject_cast<SecretDetail*>(window->detail()->pane()); }

    // Every control on screen lies within the window: none pushed out to the side, and none
    // below it except inside a pane that scrolls.
    void expectEverythingInside(const std::string& state) const {
        const QRect inside = window->rect();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            // Plain containers are left out: one may be larger than what shows of it, while a
            // control has to be within reach.
            const bool control =
                qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                qobject_cast<QLineEdit*>(widget) || qobject_cast<QLabel*>(widget) ||
                qobject_cast<QAbstractScrollArea*>(widget);
            if (!control)
                continue;
            const QRect at(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
            const std::string name = std::string(widget->metaObject()->className()) + " \"" +
                                     widget->accessibleName().left(40).toStdString() + "\" (" +
                                     state + ")";
            EXPECT_GE(at.left(), inside.left()) << name;
            EXPECT_LE(at.right(), inside.right()) << name << " ends at " << at.right();
            // Only the lower edge is let off in a pane that scrolls; the sides are checked there
            // too.
            if (!scrolls(widget)) {
                EXPECT_LE(at.bottom(), inside.bottom()) << name;
            }
        }
    }
    // Walks up to the nearest scroll area whose content holds the widget. The area's own scroll
    // bars are not part of that content, so they don't count as scrolled.
    static bool scrolls(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up);
                area && area->widget() && area->widget()->isAncestorOf(widget))
                return true;
        return false;
    }
    // A label too narrow for its text shows it shortened, and gives the whole of it to the
    // tooltip and a screen reader.
    static void expectElided(const QLabel* label, const QString& full, const char* what) {
        // ASSERT stops this helper only, yet it must come first: the lines below use the label.
        ASSERT_TRUE(label) << what;
        EXPECT_TRUE(label->isVisible()) << what;
        EXPECT_NE(label->text(), full)
            << what << " is not shortened: " << label->width() << " wide";
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << what << " shows no ellipsis";
        // Line by line, because horizontalAdvance takes the string as one line: two lines of 200
        // pixels fit a label 220 wide but would measure about 400 together.
        for (const QString& line : label->text().split(QChar(u'\n')))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << what;
        EXPECT_EQ(kit::HoverTip::shown(label), full) << what;
        EXPECT_EQ(label->accessibleName(), full) << what;
    }
};

TEST_P(LongNamesLayout, AViewedSecretKeepsEveryControlInTheWindow) {
    const LongNames& names = GetParam();
    addProject(names.project);
    SecretMetadata metadata;
    metadata.tags = {{"a-tag-of-thirty-two-characters-x"}};
    metadata.note = "A note.";
    metadata.added = Date::fromUnix(1'700'000'000);
    metadata.modified = Date::fromUnix(1'710'000'000);
    memory->addSecret({names.project, names.secret, toBytes("value"), metadata});
    open(names.project + "/" + names.secret);
    ASSERT_TRUE(pane());
    expectEverythingInside("viewing");
    expectElided(pane()->nameLabel(), QString::fromStdString(names.secret), "the pane's title");
    expectElided(window->secretList()->titleLabel(), QString::fromStdString(names.project),
                 "the list's title");
    // Named one by one, as expectEverythingInside passes over hidden widgets and would not notice
    // a control that is gone. The visible region is empty for a widget that is shown but clipped
    // away entirely.
    const std::vector<QWidget*> controls{pane()->revealButton(), pane()->copyButton(),
                                         pane()->projectPicker(), pane()->addedLabel(),
                                         pane()->modifiedLabel()};
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isVisible() && !control->visibleRegion().isEmpty())
            << control->metaObject()->className() << " " << control->accessibleName().toStdString()
            << " " << control->isVisible();
    auto* picker = static_cast<ProjectPicker*>(pane()->projectPicker());
    EXPECT_EQ(picker->currentText(), QString::fromStdString(names.project));
    EXPECT_TRUE(picker->shownText().endsWith(QChar(0x2026))) << picker->shownText().toStdString();

    pane()->beginEditing();
    settle();
    expectEverythingInside("editing");
    EXPECT_EQ(pane()->nameField()->text(), QString::fromStdString(names.secret));
}

TEST_P(LongNamesLayout, AFileSecretWithAWideFileNameKeepsEveryControlInTheWindow) {
    const LongNames& names = GetParam();
    if (!projectExists(names.project))
        addProject(names.project);
    SecretMetadata metadata;
    metadata.kind = SecretKind::file;
    metadata.filename = wideFileName();
    // As many bytes as the value below has: "file bytes" is 10 characters.
    metadata.byteCount = 10;
    memory->addSecret({names.project, names.secret, toBytes("file bytes"), metadata});
    open(names.project + "/" + names.secret);
    ASSERT_TRUE(pane());
    expectEverythingInside("a file secret");
    expectElided(pane()->fileNameLabel(), QString::fromStdString(wideFileName()), "the file name");
    pane()->beginEditing();
    settle();
    expectEverythingInside("a file secret, editing");
}

TEST_P(LongNamesLayout, ADeletedSecretKeepsEveryControlInTheWindow) {
    const LongNames& names = GetParam();
    addSecret(names.project, names.secret);
    open(names.project + "/" + names.secret);
    // Deleted after the window is open, so that the undo banner comes up for it.
    model->deletionArea().deleteSecret(summary(names.project + "/" + names.secret));
    settle();
    ASSERT_TRUE(window->undoBanner()->isVisible());
    expectEverythingInside("the undo banner up");
    // Put together as the banner words it, since the tooltip and the accessible name must equal
    // the whole message, not just contain the name.
    const QString message = QStringLiteral("Deleted %1.").arg(QString::fromStdString(names.secret));
    expectElided(window->undoBanner()->messageLabel(), message, "the undo banner's message");

    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    settle();
    RecentlyDeletedView* trash = window->recentlyDeleted();
    ASSERT_TRUE(trash);
    ASSERT_EQ(model->library().trashEntries().size(), 1u);
    trash->select(model->deletionArea().trashRows().front().id);
    settle();
    ASSERT_TRUE(window->detail()->trashItem());
    expectEverythingInside("Recently Deleted");
    // The title is taken as the first label found in the pane; a label put in front of it there
    // would break this check.
    const auto titles = window->detail()->trashItem()->findChildren<QLabel*>();
    ASSERT_FALSE(titles.isEmpty());
    expectElided(titles.front(), QString::fromStdString(names.secret), "the item's title");
}

TEST_P(LongNamesLayout, TheEditorsDiscardQuestionKeepsItsWidth) {
    const LongNames& names = GetParam();
    addSecret(names.project, names.secret);
    open(names.project + "/" + names.secret);
    ASSERT_TRUE(pane());
    pane()->beginEditing();
    settle();
    pane()->nameField()->setText(pane()->nameField()->text() + "_2");
    pane()->cancelEditing();
    QMessageBox* question = pane()->confirmation();
    ASSERT_TRUE(question);
    ASSERT_TRUE(eventually([&] { return question->isVisible(); }));
    // This only gives the layout time; its result is not checked, because the loop below reports
    // what still doesn't fit, problem by problem.
    eventually([&] { return overflows(question).empty(); });
    EXPECT_LE(question->width(), kAlertWidth) << "grown by the name";
    for (const std::string& problem : overflows(question))
        ADD_FAILURE() << problem;
    // There is no second project here. A hyphen in its place would be counted only if a label or
    // button of the question had one in its text.
    EXPECT_EQ(namesShown(question, {names.project, names.secret, "-"}), secretName);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNamesLayout, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                             return std::to_string(info.param.secret.size()) + "Characters";
                         });

// Declared ahead because the functions in SheetCase take the fixture, and the fixture takes
// SheetCase as its parameter.
class LongNamesInSheets;

// A sheet, prompt or alert that shows a name: how to open it with the names (and, when it takes
// a step on screen to show them, that step), and which names it shows.
struct SheetCase {
    const char* what;
    // May return null when the dialog could not be brought about; the test then fails at its first
    // check. The fixture deletes what is returned.
    std::function<QDialog*(LongNamesInSheets&)> open;
    int shows;
    std::function<void(LongNamesInSheets&, QDialog*)> reach = {};
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.what;
}

class LongNamesInSheets : public BackupModelFixture,
                          public ::testing::WithParamInterface<SheetCase> {
  public:
    LongNamesInSheets() { modelWithBackups(); }
    ~LongNamesInSheets() override {
        // This runs before the base class is taken down, so the dialog goes while the model it
        // refers to is still there. The pointer is null if the dialog is gone already, and
        // deleting null does nothing.
        delete view.data();
        owner.reset();
    }

    // The secret, stored in its project and loaded.
    SecretSummary stored() {
        addSecret(names.project, names.secret);
        model->reload();
        return summary(names.project + "/" + names.secret);
    }
    // Why the model asks for the password when it does `ask`.
    std::string reasonOf(const std::function<void()>& ask) {
        authenticator->holdAnswers = true;
        ask();
        // The expectation records the failure but goes on, so the empty list is handled apart:
        // back() on it would be undefined. Otherwise the latest reason is the one that `ask`
        // caused.
        EXPECT_FALSE(authenticator->reasons.empty());
        return authenticator->reasons.empty() ? std::string() : authenticator->reasons.back();
    }

    SheetNames names;
    QPointer<QDialog> view;
    // What the view belongs to, when that is not the model.
    std::unique_ptr<QWidget> owner;
};

void typeInto(QLineEdit* field, const std::string& text) {
    // setText reports a change as typing does, through textChanged, but not through textEdited.
    field->setFocus();
    field->setText(QString::fromStdString(text));
}

const SheetCase sheetCases[] = {
    {"the delete alert",
     [](LongNamesInSheets& f) -> QDialog* {
         return WindowConfirmations::deleteSecrets(*f.model, {f.stored()}, nullptr);
     },
     secretName},
    {"the move question",
     [](LongNamesInSheets& f) -> QDialog* {
         f.stored();
         // The same name in two projects is what makes the clash: the one in web is to move to the
         // long project, which has its own.
         f.addSecret("web", f.names.secret);
         f.model->reload();
         const SecretSummary moved = f.summary("web/" + f.names.secret);
         const PendingMove move{QUuid::createUuid(), {moved}, {moved}, f.names.project};
         return WindowConfirmations::moveClash(*f.model, move, nullptr);
     },
     secretName | projectName},
    {"the restore question",
     [](LongNamesInSheets& f) -> QDialog* {
         // Delete, store the same name again, reload, restore: the order matters, for the restore
         // must find the name taken to leave a conflict to ask about.
         f.model->deletionArea().deleteSecret(f.stored());
         // Taken again, by another value.
         f.memory->addSecret({f.names.project, f.names.secret, toBytes("another value"), {}});
         f.model->reload();
         f.model->deletionArea().restoreTrashEntries(f.model->library().trashEntries());
         if (f.model->deletionArea().pendingRestoreConflicts().empty())
             return nullptr;
         return WindowConfirmations::restoreConflict(*f.model, nullptr);
     },
     secretName | projectName},
    {"the discard question",
     [](LongNamesInSheets& f) -> QDialog* {
         const SecretSummary secret = f.stored();
         f.model->selection().setSidebarSelection(SidebarItem::project(f.names.project));
         f.model->selection().setSelectedSecretIDs({secret.id()});
         return WindowConfirmations::discardEdits(
             *f.model, Navigation::sidebar(SidebarItem::project("shared")), nullptr);
     },
     secretName},
    {"Recently Deleted's delete question",
     [](LongNamesInSheets& f) -> QDialog* {
         f.model->deletionArea().deleteSecret(f.stored());
         return RecentlyDeletedView::confirmationBox(
             *f.model, TrashTexts::deleteNowTitle(QString::fromStdString(f.names.secret)),
             QStringLiteral("Delete Now"), nullptr);
     },
     secretName},
    {"the project delete question",
     [](LongNamesInSheets& f) -> QDialog* {
         f.stored();
         auto sidebar = std::make_unique<ProjectSidebar>(*f.model);
         sidebar->confirmDelete(f.names.project);
         // The box belongs to the sidebar, which would otherwise go at the end of this function.
         // Handing the sidebar to the fixture leaves it at the same address, so the pointer stays
         // good.
         QDialog* box = sidebar->deleteConfirmation();
         f.owner = std::move(sidebar);
         return box;
     },
     projectName},
    {"the window's alert",
     [](LongNamesInSheets& f) -> QDialog* {
         f.addProject(f.names.project);
         f.addProject(f.names.other);
         f.model->reload();
         // The new name is taken, so the rename fails and leaves an alert. It shows the taken
         // name, not the one that was to change, hence projectName alone.
         f.model->editingArea().renameProject(f.names.other, f.names.project);
         const auto alert = f.model->alert();
         EXPECT_TRUE(alert);
         return WindowPresentations::alertFor(QString::fromStdString(alert->title),
                                              QString::fromStdString(alert->message), nullptr);
     },
     projectName},
    {"the password prompt to copy a value",
     [](LongNamesInSheets& f) -> QDialog* {
         const SecretSummary secret = f.stored();
         return new AuthenticationDialog(
             f.reasonOf([&] { f.model->editingArea().copyValue(secret, {}); }), "ada");
     },
     secretName},
    {"the password prompt to export",
     [](LongNamesInSheets& f) -> QDialog* {
         f.stored();
         ExportModel& exports = f.model->exportArea();
         EXPECT_TRUE(exports.startExport(f.names.project, f.home() / ".env"));
         EXPECT_TRUE(eventually([&] { return !exports.pendingExport()->gitChecking; }));
         return new AuthenticationDialog(f.reasonOf([&] { exports.approveExport(); }), "ada");
     },
     projectName},
    {"New Secret with a taken name",
     [](LongNamesInSheets& f) -> QDialog* {
         f.stored();
         return new AddSecretSheet(*f.model, f.names.project);
     },
     projectName | secretName,
     [](LongNamesInSheets& f, QDialog* d) {
         // The secret's name comes on screen outside the field only when it is typed, in the
         // message that it is taken; the field itself is not looked at by namesShown.
         typeInto(static_cast<AddSecretSheet*>(d)->nameField(), f.names.secret);
     }},
    {"New Project with a taken name",
     [](LongNamesInSheets& f) -> QDialog* {
         f.addProject(f.names.project);
         f.model->reload();
         AppModel& model = *f.model;
         return new NameSheet(QStringLiteral("New Project"), QStringLiteral("Create"), QString(),
                              [&model](const QString& text) -> std::optional<QString> {
                                  // Nothing returned means the name was accepted; a text is the
                                  // message the sheet shows. The model outlives the sheet, which
                                  // the fixture's destructor deletes first.
                                  const auto message =
                                      model.createProjectFromSheet(text.toStdString());
                                  if (!message)
                                      return std::nullopt;
                                  return QString::fromStdString(*message);
                              });
     },
     projectName,
     [](LongNamesInSheets& f, QDialog* d) {
         auto* sheet = static_cast<NameSheet*>(d);
         typeInto(sheet->field(), f.names.project);
         sheet->submit();
     }},
    {"Export",
     [](LongNamesInSheets& f) -> QDialog* {
         f.addSecret(f.names.project, "API_KEY");
         f.addFileSecret(f.names.project, f.names.secret, "cert.pem", "certificate");
         f.model->reload();
         EXPECT_TRUE(f.model->exportArea().startExport(f.names.project, f.home() / ".env"));
         return new ExportSheet(f.model->exportArea());
     },
     projectName | secretName},
    {"Import into a new project",
     [](LongNamesInSheets& f) -> QDialog* {
         const auto file = f.home() / ".env";
         // The temporary stream closes at the end of this statement, so the file is complete
         // before the sheet reads it.
         std::ofstream(file) << f.names.secret << "=value\nAPI_KEY=value\n";
         return new ImportSheet(f.model->importArea(), f.names.project, file);
     },
     projectName,
     [](LongNamesInSheets& f, QDialog* d) {
         auto* sheet = static_cast<ImportSheet*>(d);
         EXPECT_TRUE(eventually([&] { return sheet->session().result().has_value(); }));
         // The preview's rows are drawn, not widgets: the long name's row holds it whole for
         // its tooltip.
         const QString name = QString::fromStdString(f.names.secret);
         const QAbstractItemModel* rows = sheet->findChild<QListView*>()->model();
         bool found = false;
         for (int row = 0; row < rows->rowCount(); ++row) {
             const QModelIndex index = rows->index(row, 0);
             if (index.data().toString() == name)
                 found = index.data(Qt::ToolTipRole).toString() == name;
         }
         EXPECT_TRUE(found) << "the name's row has no tooltip with it";
     }},
    {"Restore from Backup's preview",
     [](LongNamesInSheets& f) -> QDialog* {
         f.stored();
         f.turnOn();
         // The secret is in the backup made by then and gone from the store, so the preview has
         // something to bring back.
         f.memory->deleteSecret(f.names.project, f.names.secret);
         f.model->reload();
         f.panels->answers = {f.backupFiles().front()};
         return new BackupRestoreSheet(*f.model, *f.controller);
     },
     projectName | secretName,
     [](LongNamesInSheets&, QDialog* d) {
         auto* sheet = static_cast<BackupRestoreSheet*>(d);
         QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
         typeInto(sheet->passwordField(), BackupModelFixture::password);
         QTest::mouseClick(sheet->openButton(), Qt::LeftButton);
         EXPECT_TRUE(eventually([&] { return sheet->session().comparison().has_value(); }));
     }},
};

// The view keeps the width it was made for, every text in it fits, and each long name shows
// shortened, whole in its tooltip and for a screen reader.
TEST_P(LongNamesInSheets, TheViewKeepsItsWidthAndShortensTheNames) {
    const SheetCase& c = GetParam();
    // Kept in the fixture right away, so the dialog is deleted even when an ASSERT ends the test
    // early.
    view = c.open(*this);
    ASSERT_TRUE(view);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), 30'000));
    if (c.reach)
        c.reach(*this, view.data());
    // The window manager answers a new size in its own time.
    eventually([&] { return overflows(view.data()).empty(); });

    // An alert may grow to 500 before it wraps; any other dialog is held to its minimum width.
    const int designed =
        qobject_cast<QMessageBox*>(view.data()) ? kAlertWidth : view->minimumWidth();
    EXPECT_LE(view->width(), designed) << "grown by the names";
    for (const std::string& problem : overflows(view.data()))
        ADD_FAILURE() << problem;
    EXPECT_EQ(namesShown(view.data(), names), c.shows)
        << "names shown (1 secret, 2 project, 4 other)";
}

// For example, "Recently Deleted's delete question" becomes RecentlyDeletedsdeletequestion, as
// GoogleTest takes no spaces or quotes in a test's name. Two cases must not come out the same.
INSTANTIATE_TEST_SUITE_P(Views, LongNamesInSheets, ::testing::ValuesIn(sheetCases),
                         [](const auto& info) { return testName(info.param.what); });

// The setup window of an additional computer, waiting for its secrets.
class LongNamesWhileWaiting : public SetupFixture {};

TEST_F(LongNamesWhileWaiting, TheArrivedProjectsKeepTheWindowsWidth) {
    loadedModel();
    model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
    openWindow([](QWidget*) {});
    ASSERT_TRUE(becomesActive(window_.get()));
    auto* wait = pageAs<WaitPage>();
    ASSERT_TRUE(wait);
    const int width = window_->width();

    const SheetNames names;
    // Put straight into the store while the window waits, as if they came from another computer;
    // the model learns of them through checkForArrivals.
    memory->createProject(names.project);
    memory->addSecret({names.project, names.secret, Bytes{'v'}, {}});
    memory->createProject("web");
    memory->addSecret({"web", "API_KEY", Bytes{'v'}, {}});
    model->onboardingArea().checkForArrivals();
    ASSERT_TRUE(eventually([&] { return wait->arrivalList()->listArea()->isVisible(); }));
    eventually([&] { return overflows(window_.get()).empty(); });

    EXPECT_EQ(window_->width(), width) << "grown by the names";
    for (const std::string& problem : overflows(window_.get()))
        ADD_FAILURE() << problem;
    // Only the project is expected; the list shows no part of the secret's name.
    EXPECT_EQ(namesShown(window_.get(), names), projectName);
}

} // namespace
} // namespace orrindel::testing
