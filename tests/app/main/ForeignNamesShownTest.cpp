// Another program can store a secret whose name holds a line feed, an escape that colours a
// terminal and a right-to-left override, with such a tag and file name. Every place the main
// window shows them, it shows them as the tool lists them: escaped, so that nothing breaks the
// line, hides or turns the text around it. What the application does with the name keeps the
// stored bytes.

#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/DangerLabel.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/ListHeader.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SidebarListModel.h"
#include "app/main/TrashListModel.h"
#include "app/main/TrashTexts.h"
#include "app/main/UndoBanner.h"
#include "app/main/WindowUndo.h"
#include "app/moving/MovingModel.h"
#include "core/store/SecretMetadata.h"
#include "core/store/StoreError.h"
#include "core/tool/EscapedText.h"
#include "kit/Chip.h"
#include "kit/ElidedLabel.h"
#include "kit/EmptyState.h"
#include "tests/app/main/MainWindowJourneys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

#include <functional>
#include <optional>

namespace orrindel {
namespace {

// Puts secrets with control, invisible and direction-changing characters into the in-memory store,
// then collects the texts the window and its models give for them. The constants come in pairs,
// the stored bytes and the text expected on screen. Each Place in the table brings the fixture to
// one spot and returns its text, and a single parameterized test checks them all for the escape
// and for leftover characters. The fixture's helpers build on each other: the row, the editor and
// the deletion all start from foreignRow, which makes the window and selects the project. Two
// further tests cover the name field, Copy Name and the Edit menu's text.
const std::string kName = "KEY\n\x1b[31mRED\u202Edoc";
const QString kNameShown = QStringLiteral("KEY\\n\\x1b[31mRED\\u202edoc");
// A hex escape in C++ goes on for as long as hex digits follow; the backslash ends it here, as the
// bracket does in kName. U+200B is a zero-width space, which takes no room on screen.
const std::string kTag = "ops\x1b\u200Bx";
const QString kTagShown = QStringLiteral("ops\\x1b\\u200bx");
// U+2028 is Unicode's line separator: it can break a line although it lies outside the range of
// control characters.
const std::string kFile = "cert\u202Etxt.pem\u2028x";
const QString kFileShown = QStringLiteral("cert\\u202etxt.pem\\u2028x");
// An id is the project, a slash and the stored name, with its bytes unescaped.
const std::string kId = "web/" + kName;

// The first character in the text that breaks a line, hides in it or turns it around.
std::optional<char32_t> hiddenCharacterIn(const QString& text) {
    // Goes by whole code points, so a character stored as two surrogates is judged once. The
    // comparisons cover the control characters below a space and the delete character, so an
    // escape (0x1B) is caught by the first; the others are left to isHiddenCharacter.
    for (char32_t c : text.toUcs4())
        if (c < 0x20 || c == 0x7F || isHiddenCharacter(c))
            return c;
    return std::nullopt;
}

// The helpers are public because the functions in the table below aren't members: they get the
// fixture as an argument and call it from outside.
class ForeignNamesShown : public testing::MainWindowJourney {
  public:
    using MainWindowJourney::dialog;
    using MainWindowJourney::settle;
    using MainWindowJourney::window;

    // Runs before any window() call, so the first load already finds the foreign secret.
    ForeignNamesShown() {
        addProject("web");
        addForeign("web", kName, SecretKind::text);
    }

    // An item another program stored under the project's service, with the tag and, for a file,
    // the file name.
    void addForeign(const std::string& project, const std::string& name, SecretKind kind) {
        // Adds the project once; a second call for the same project adds just the item.
        if (!projectExists(project))
            addProject(project);
        SecretMetadata metadata;
        metadata.kind = kind;
        metadata.tags = std::vector<std::string>{kTag};
        // A text secret keeps no file name, so kFileShown can be expected only of an item stored
        // as a file.
        if (kind == SecretKind::file)
            metadata.filename = kFile;
        memory->addRawItem({memory->service(project), name, std::nullopt, toBytes("value"),
                            toBytes(encodeSecretMetadata(metadata))});
    }

    QModelIndex row(const std::string& id) {
        auto* rows = window().secretList()->rows();
        // A negative row means the id isn't listed. The test is then marked failed and goes on
        // with an invalid index, whose data is empty.
        const int at = rows->rowOf(id);
        EXPECT_GE(at, 0) << id;
        return rows->index(at);
    }
    QModelIndex foreignRow() {
        // The window comes before the selection, and the settle lets the list fill before the row
        // is looked up in it.
        window();
        model->selection().setSidebarSelection(SidebarItem::project("web"));
        settle();
        return row(kId);
    }
    // The row of a file secret stored beside the foreign one, with its file name.
    QModelIndex fileRow() {
        // Stored before foreignRow, so when no window is up yet its first load already brings the
        // file. foreignRow is called for its navigation alone.
        addForeign("web", "CERT", SecretKind::file);
        foreignRow();
        return row("web/CERT");
    }
    // The alert's title and message, or nothing.
    QString alertText() const {
        const auto alert = model->alert();
        // Title and message are joined, so the escape may stand in either, while a hidden
        // character in either one is found.
        return alert ? QString::fromStdString(alert->title + " " + alert->message) : QString();
    }
    // Recently Deleted's row of the foreign secret, once it was deleted.
    QModelIndex deletedListRow() {
        // The deletion comes first, so the view is filled with it. It is the only deleted secret
        // here, hence row 0.
        deleteForeign();
        model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
        settle();
        return window().recentlyDeleted()->rows()->index(0);
    }
    SecretDetail* editor() {
        // Selecting exactly one id is what puts the editor into the detail column. The cast gives
        // null for another kind of pane. EXPECT is used because an ASSERT can't stand in a
        // function that returns a value.
        foreignRow();
        model->selection().setSelectedSecretIDs({kId});
        settle();
        auto* detail = qobject_cast<SecretDetail*>(window().detail()->pane());
        EXPECT_NE(detail, nullptr);
        return detail;
    }
    SecretSummary foreign() {
        // Shows the project first, so the summary is taken once the window and its model are
        // loaded.
        foreignRow();
        return summary(kId);
    }
    void deleteForeign() {
        const SecretSummary summary = foreign();
        // deleteSecrets acts at once; the confirmation goes with setPendingDelete, which one of
        // the cases below uses.
        model->deletionArea().deleteSecrets({summary});
        settle();
    }
};

// A Recently Deleted row of the foreign secret, made here: its note while the secret is still in
// place, and the clash when its name is taken.
TrashRow deletedRow() {
    // Some texts are built by plain functions, so those cases need neither a window nor a store.
    TrashEntry entry;
    entry.id = "kept";
    entry.project = "web";
    entry.name = kName;
    entry.isReadable = true;
    // One entry under its own id, the id that the note's case puts into inPlace.
    return {entry.id, {entry}, {}};
}

// One case: a name for messages, the function that goes there and returns the text, and the escape
// expected. The text may join several labels, since the check asks that it contain the escape, not
// equal it.
struct Place {
    const char* where;
    std::function<QString(ForeignNamesShown&)> shown;
    QString escape;
};

// GoogleTest prints a failing case's parameter with this. It stands in the namespace of Place so
// that it is found there.
std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << place.where;
}

// The fixture already derives from GoogleTest's test class, so the parameter comes in through the
// interface alone. The leading colons are needed: inside this namespace, a plain "testing" means
// orrindel::testing.
class EachPlace : public ForeignNamesShown, public ::testing::WithParamInterface<Place> {};

TEST_P(EachPlace, ShowsTheEscapeAndNothingHidden) {
    const Place& place = GetParam();
    const QString text = place.shown(*this);
    // Both checks are needed. The first alone would accept a text with the escaped name beside the
    // raw one; the second alone would accept an empty text, which is what the functions return
    // when a dialog or pane isn't there.
    EXPECT_TRUE(text.contains(place.escape)) << text.toStdString();
    const auto hidden = hiddenCharacterIn(text);
    // The code point is printed in hex, so an escape left in the text reads as U+1b.
    EXPECT_FALSE(hidden) << "U+" << std::hex << (hidden ? unsigned(*hidden) : 0u) << " in "
                         << text.toStdString();
}

QString fullText(QLabel* label) {
    // An elided label may show a shortened text, from which the cut could have taken the very part
    // looked for, so its full text is read.
    auto* elided = qobject_cast<kit::ElidedLabel*>(label);
    return elided ? elided->fullText() : label->text();
}

// Each case runs on a fixture of its own, so one may delete secrets or make the store fail without
// touching the next. The cases are named by index because GoogleTest takes only letters, digits
// and underscores there, and the descriptions have spaces. A case put in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    ForeignNamesShownTest, EachPlace,
    ::testing::Values(
        Place{"the list's row",
              [](ForeignNamesShown& f) { return f.foreignRow().data().toString(); }, kNameShown},
        Place{"the row's accessible name",
              [](ForeignNamesShown& f) {
                  // A screen reader gets this text and not the shown one, so it needs a check of
                  // its own.
                  return f.foreignRow().data(Qt::AccessibleTextRole).toString();
              },
              kNameShown},
        Place{"the row's tags",
              [](ForeignNamesShown& f) {
                  return f.foreignRow()
                      .data(SecretListModel::tagsRole)
                      .toStringList()
                      .join(QChar(' '));
              },
              kTagShown},
        Place{"a file secret's row",
              [](ForeignNamesShown& f) {
                  return f.fileRow().data(SecretListModel::detailRole).toString();
              },
              kFileShown},
        Place{"a file secret's spoken row",
              [](ForeignNamesShown& f) {
                  return f.fileRow().data(Qt::AccessibleDescriptionRole).toString();
              },
              kFileShown},
        Place{"the editor's title",
              [](ForeignNamesShown& f) { return fullText(f.editor()->nameLabel()); }, kNameShown},
        Place{"the editor's name field",
              [](ForeignNamesShown& f) {
                  SecretDetail* detail = f.editor();
                  // The name field is read while editing, where it takes the place of the title as
                  // the spot that shows the name.
                  detail->editButton()->click();
                  return detail->nameField()->text();
              },
              kNameShown},
        Place{"the editor's tag",
              [](ForeignNamesShown& f) {
                  QStringList tags;
                  // Joins all chips of the pane, so a hidden character in one of them fails the
                  // case.
                  for (auto* chip : f.editor()->findChildren<kit::Chip*>())
                      tags << chip->text();
                  return tags.join(QChar(' '));
              },
              kTagShown},
        Place{"a file secret's editor",
              [](ForeignNamesShown& f) {
                  // Doesn't use editor(), which would open the text secret; here the file is the
                  // one selected.
                  f.addForeign("web", "CERT", SecretKind::file);
                  f.foreignRow();
                  f.model->selection().setSelectedSecretIDs({"web/CERT"});
                  f.settle();
                  auto* detail = qobject_cast<SecretDetail*>(f.window().detail()->pane());
                  return detail ? fullText(detail->fileNameLabel()) : QString();
              },
              kFileShown},
        Place{"the question before discarding edits",
              [](ForeignNamesShown& f) {
                  // Called so that the secret is open; the title asks about the one being edited.
                  f.editor();
                  return QString::fromStdString(f.model->discardPromptTitle());
              },
              kNameShown},
        Place{"the delete confirmation",
              [](ForeignNamesShown& f) {
                  const SecretSummary foreign = f.foreign();
                  // Setting the pending secrets is what raises the confirmation. dialog() runs the
                  // events before it looks for the box.
                  f.model->deletionArea().setPendingDelete(std::vector<SecretSummary>{foreign});
                  QMessageBox* box = f.dialog();
                  return box ? box->text() : QString();
              },
              kNameShown},
        Place{"the undo banner",
              [](ForeignNamesShown& f) {
                  f.deleteForeign();
                  return fullText(f.window().undoBanner()->messageLabel());
              },
              kNameShown},
        Place{"Edit > Undo",
              [](ForeignNamesShown& f) {
                  f.deleteForeign();
                  // The stack's undo text is that of the command Undo would take back next, here
                  // the deletion just made.
                  return f.window().undo()->stack()->undoText();
              },
              kNameShown},
        Place{"the Recently Deleted row",
              [](ForeignNamesShown& f) { return f.deletedListRow().data().toString(); },
              kNameShown},
        Place{"the Recently Deleted row read aloud",
              [](ForeignNamesShown& f) {
                  return f.deletedListRow().data(Qt::AccessibleTextRole).toString();
              },
              kNameShown},
        Place{"the Recently Deleted row's details",
              [](ForeignNamesShown& f) {
                  f.deletedListRow();
                  RecentlyDeletedView* view = f.window().recentlyDeleted();
                  // The details follow the list's current row, so it is set before the labels are
                  // read.
                  view->list()->setCurrentIndex(view->rows()->index(0));
                  f.settle();
                  // Starts with what is read aloud for the whole pane, then adds each label in it.
                  QStringList texts{view->details()->accessibleName()};
                  for (auto* label : view->details()->findChildren<QLabel*>())
                      texts << fullText(label);
                  return texts.join(QChar(' '));
              },
              kNameShown},
        Place{"the note of a Recently Deleted secret still in place",
              [](ForeignNamesShown&) {
                  TrashRow row = deletedRow();
                  // Puts the entry's id in by hand, which marks its secret as still in place
                  // without asking a store.
                  row.inPlace.insert(row.id);
                  return TrashTexts::inPlaceNote(row);
              },
              kNameShown},
        Place{
            "the question when a restored name is taken",
            [](ForeignNamesShown&) {
                // The name offered instead is the stored name with "_2" added, so it carries the
                // same hidden characters. Both texts are joined, and neither may let them through.
                const RestoreConflict conflict{{}, deletedRow().entries.front(), kName + "_2", {}};
                return WindowConfirmations::restoreConflictTitle(conflict) + QChar(' ') +
                       WindowConfirmations::restoreConflictMessage({conflict});
            },
            kNameShown},
        Place{"the sidebar's tag",
              [](ForeignNamesShown& f) {
                  auto* rows = f.window().sidebar()->rows();
                  // Takes the first tag row, which belongs to kTag because no other tag is stored.
                  // With no tag row the text stays empty and the case fails.
                  for (int r = 0; r < rows->rowCount(); ++r)
                      if (rows->index(r).data(SidebarListModel::kindRole).toInt() ==
                          int(SidebarListModel::RowKind::tag))
                          return rows->index(r).data(Qt::AccessibleTextRole).toString();
                  return QString();
              },
              kTagShown},
        Place{"the tag bar's chip",
              [](ForeignNamesShown& f) {
                  f.foreignRow();
                  QStringList chips;
                  for (auto* chip : f.window().secretList()->header()->chips())
                      chips << chip->text() + QChar(' ') + chip->accessibleName();
                  return chips.join(QChar(' '));
              },
              kTagShown},
        Place{"the empty list's title for the tag",
              [](ForeignNamesShown& f) {
                  f.foreignRow();
                  // No secret has the tag with a "2" added, so the list is empty and names the
                  // filter. The title then holds the escaped tag followed by the 2.
                  f.model->selection().setTagFilter(kTag + "2");
                  f.settle();
                  auto* empty = f.window().secretList()->emptyState();
                  return empty ? empty->titleLabel()->text() : QString();
              },
              kTagShown},
        Place{"the list's title for the tag",
              [](ForeignNamesShown& f) {
                  f.window();
                  // Goes through the sidebar's tag here, not the filter within a project, so the
                  // list's own title names the tag.
                  f.model->selection().setSidebarSelection(SidebarItem::tag(kTag));
                  f.settle();
                  return f.window().secretList()->titleLabel()->text();
              },
              kTagShown},
        Place{"the question before replacing in a move",
              [](ForeignNamesShown& f) {
                  // The same name already in "ops" makes the move clash, and the clash raises the
                  // question.
                  f.addForeign("ops", kName, SecretKind::text);
                  const SecretSummary foreign = f.foreign();
                  f.model->movingArea().requestMoveOrCopy({foreign}, "ops", false, std::nullopt,
                                                          std::nullopt, false);
                  QMessageBox* box = f.dialog();
                  return box ? box->text() + QChar(' ') + box->informativeText() : QString();
              },
              kNameShown},
        Place{"the alert on moving two of one name",
              [](ForeignNamesShown& f) {
                  f.addForeign("ops", kName, SecretKind::text);
                  const SecretSummary web = f.foreign();
                  // A copy of the summary with the other project set. Both secrets have one name,
                  // so "shared" can't take the two, and the answer is an alert instead of a
                  // question.
                  SecretSummary ops = web;
                  ops.project = "ops";
                  f.model->movingArea().requestMoveOrCopy({web, ops}, "shared", false, std::nullopt,
                                                          std::nullopt, false);
                  return f.alertText();
              },
              kNameShown},
        Place{"a deletion that stopped part-way",
              [](ForeignNamesShown& f) {
                  // The second secret's name goes on after the first's, so the exact comparison
                  // below lets its writes through.
                  f.addForeign("web", kName + "2", SecretKind::text);
                  const std::vector<SecretSummary> both{f.foreign(), f.summary(kId + "2")};
                  f.store->fail(
                      [](const testsupport::StoreCall& call) {
                          return testsupport::isWrite(call.op) && call.name == kName;
                      },
                      std::make_exception_ptr(StoreError::unavailable("locked\x1b[0m")));
                  f.model->deletionArea().deleteSecrets(both);
                  return f.alertText();
              },
              kNameShown},
        Place{"the alert before deleting with unsaved changes",
              [](ForeignNamesShown& f) {
                  f.editor();
                  // Set by hand, with nothing typed: the flag alone turns the deletion into an
                  // alert.
                  f.model->selection().setDetailHasUnsavedChanges(true);
                  f.model->deletionArea().deleteSecret(f.summary(kId));
                  return f.alertText();
              },
              kNameShown},
        Place{"the alert before moving with unsaved changes",
              [](ForeignNamesShown& f) {
                  f.editor();
                  f.model->selection().setDetailHasUnsavedChanges(true);
                  // The same flag stops a move, which is reported in an alert and not in a dialog.
                  f.model->movingArea().requestMoveOrCopy({f.summary(kId)}, "shared", false,
                                                          std::nullopt, std::nullopt, false);
                  return f.alertText();
              },
              kNameShown},
        Place{"the alert when the secret being edited is gone",
              [](ForeignNamesShown& f) {
                  f.editor();
                  f.model->selection().setDetailHasUnsavedChanges(true);
                  // Removed behind the model's back, so the reload is where it finds that the
                  // secret with unsaved edits is gone.
                  f.memory->deleteRawItem(f.memory->service("web"), kName);
                  f.model->reload();
                  f.settle();
                  return f.alertText();
              },
              kNameShown},
        Place{"the keyring's refusal",
              [](ForeignNamesShown& f) {
                  f.window();
                  // The error is made here and handed over, so the case tests its wording and
                  // needs no failing store call.
                  f.model->showError(
                      std::make_exception_ptr(StoreError::unreadableMetadata(kName)));
                  return f.alertText();
              },
              kNameShown},
        Place{"the password prompt's reason",
              [](ForeignNamesShown& f) {
                  const SecretSummary foreign = f.foreign();
                  // Copying a value asks for authentication first. The fake one keeps the reasons
                  // it was given, and the last is the one for this copy.
                  f.model->editingArea().copyValue(foreign, [](bool) {});
                  f.settle();
                  const auto& reasons = f.authenticator->reasons;
                  return reasons.empty() ? QString() : QString::fromStdString(reasons.back());
              },
              kNameShown}),
    [](const ::testing::TestParamInfo<Place>& info) { return std::to_string(info.index); });

// The name field shows the stored name escaped, yet while it reads so it stands for the stored
// name: nothing counts as changed, and such a name still can't be saved, as before; a name typed
// over it is the name used. Copy Name copies the name itself.
TEST_F(ForeignNamesShown, TheNameFieldStandsForTheStoredNameAndCopyNameCopiesIt) {
    SecretDetail* detail = editor();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    settle();
    EXPECT_EQ(detail->nameField()->text(), kNameShown);
    // The field reads as the escape, yet the draft keeps the stored bytes, so opening the editor
    // by itself changes nothing.
    EXPECT_EQ(detail->draft().name, kName);
    EXPECT_FALSE(detail->hasChanges());
    EXPECT_FALSE(detail->canSave());
    // Saving is off although nothing was typed, so the hint has to say something about the name.
    EXPECT_FALSE(detail->nameHint()->fullText().isEmpty());

    detail->nameField()->setText(QStringLiteral("KEY_RED"));
    settle();
    EXPECT_EQ(detail->draft().name, "KEY_RED");
    EXPECT_TRUE(detail->canSave());
    // Typing the escaped form back counts as the stored name again, not as a new name made of
    // backslashes and digits.
    detail->nameField()->setText(kNameShown);
    settle();
    EXPECT_EQ(detail->draft().name, kName);
    EXPECT_FALSE(detail->hasChanges());

    detail->cancelButton()->click();
    settle();
    model->editingArea().copyNames({summary(kId)});
    EXPECT_EQ(clipboard->text(), std::optional<QString>(QString::fromStdString(kName)));
}

// An ampersand in a name is the name's, not the Edit menu's mnemonic.
TEST_F(ForeignNamesShown, EditUndoKeepsAnAmpersand) {
    addForeign("web", "A&B", SecretKind::text);
    window();
    model->selection().setSidebarSelection(SidebarItem::project("web"));
    settle();
    model->deletionArea().deleteSecrets({summary("web/A&B")});
    settle();
    // The action has no parent, so it is owned here. Qt takes a single ampersand in an action's
    // text for a mnemonic and a doubled one for the character, so "A&&B" shows as A&B.
    std::unique_ptr<QAction> undo(window().undo()->stack()->createUndoAction(nullptr, "Undo"));
    EXPECT_EQ(undo->text(), "Undo Delete A&&B");
}

} // namespace
} // namespace orrindel
