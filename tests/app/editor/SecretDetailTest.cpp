// The secret detail pane in the main window: reveal, copy, lock, editing and saving, the tag
// field, discarding, and replacing values, over the in-memory store and the fake services.

#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/DangerLabel.h"
#include "app/editor/TagField.h"
#include "app/loading/LibraryModel.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/Chip.h"
#include "kit/CopyButton.h"
#include "kit/HoverTip.h"
#include "tests/app/editor/EditorFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>
#include <functional>
#include <ostream>

namespace orrindel {
namespace {

// These tests work the detail pane through its widgets and then look at three places: the pane
// itself, the model's selection and alert, and the in-memory store. The usual path is to store a
// secret, show its project, select its row and take the pane from the window. Authentication, the
// clipboard and the clock are fakes, so a test decides whether the owner agrees and when time
// passes. Edits live in the pane as a draft until Done or Ctrl+S writes them, and locking,
// navigating away or losing the secret in mid-edit must not lose or expose that draft. The project
// picker's texts are checked by a parameterised test at the end.
class SecretDetailTest : public testing::EditorFixture {
  protected:
    // API_KEY in my-app, selected, its pane shown.
    SecretDetail* showApiKey(std::vector<std::string> tags = {},
                             std::optional<std::string> note = {}) {
        // The fixture gives the secret the value "value of API_KEY", which the tests below compare
        // against. Both secrets are stored before showProject() so that the window finds them when
        // it is built. DB_URL serves as the other row to move to.
        addSecret("my-app", "API_KEY", std::move(tags), std::move(note));
        addSecret("my-app", "DB_URL");
        showProject("my-app");
        selectSecret("my-app/API_KEY");
        return pane();
    }
    void addFileSecret(const std::string& project, const std::string& name) {
        if (!projectExists(project))
            memory->createProject(project);
        // Goes to the store directly, as the metadata has to be set by hand. The byte count
        // doesn't match the 15 bytes of the value, so a size shown in the pane can be seen to come
        // from the metadata.
        SecretMetadata metadata;
        metadata.kind = SecretKind::file;
        metadata.filename = "key.p8";
        metadata.byteCount = 1234;
        memory->addSecret({project, name, toBytes("-----BEGIN-----"), metadata});
    }
    std::filesystem::path writeFile(const std::string& name, const std::string& content) {
        // As in the sheet's tests, the file is closed and complete when the path is returned.
        const auto path = std::filesystem::path(files.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static void typeInto(QWidget* field, const QString& text) {
        // The text goes in at the cursor or over the selection, so a caller that wants to replace
        // what is there has to call selectAll() first.
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    QTemporaryDir files;
};

TEST_F(SecretDetailTest, ShowsTheFieldsOfASecret) {
    SecretDetail* detail = showApiKey({"prod", "api"}, "From the dashboard");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->nameLabel()->text(), "API_KEY");
    // Always twelve bullets, though the value has 16 characters: the mask must not give away the
    // length. A screen reader hears the words instead of the bullets.
    EXPECT_EQ(detail->hiddenValueLabel()->text(), QString(12, QChar(0x2022)));
    EXPECT_EQ(detail->hiddenValueLabel()->accessibleName(), "Hidden value");
    EXPECT_EQ(detail->shownTags(), (QStringList{"prod", "api"}));
    EXPECT_FALSE(detail->noTagsLabel()->isVisible());
    EXPECT_EQ(detail->noteLabel()->text(), "From the dashboard");
    EXPECT_EQ(detail->hideValueLabel()->text(), "On");
    EXPECT_TRUE(detail->editButton()->isVisible());
    EXPECT_FALSE(detail->doneButton()->isVisible());
    EXPECT_FALSE(detail->deleteButton()->isVisible());
    EXPECT_FALSE(detail->replaceButton()->isVisible());
    // What the pane publishes is what the window's commands can act on. Outside editing that is
    // reveal and edit, and save has nothing to do.
    EXPECT_TRUE(detail->publishesReveal());
    EXPECT_TRUE(detail->publishesEdit());
    EXPECT_FALSE(detail->publishesSave());
    EXPECT_FALSE(model->selection().detailHasUnsavedChanges());
}

TEST_F(SecretDetailTest, RevealAsksTheOwnerAndALockHidesAgain) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);

    // The owner refuses. The request was made once, with the secret's name in its reason, and a
    // refusal is an ordinary answer, so the value stays hidden and no alert appears.
    authenticator->answer = false;
    detail->revealButton()->click();
    EXPECT_EQ(authenticator->reasons, std::vector<std::string>{"reveal API_KEY"});
    EXPECT_FALSE(detail->isRevealed());
    EXPECT_TRUE(detail->hiddenValueLabel()->isVisible());
    EXPECT_FALSE(model->alert());

    authenticator->answer = true;
    detail->revealButton()->click();
    EXPECT_TRUE(detail->isRevealed());
    EXPECT_TRUE(detail->revealedView()->isVisible());
    EXPECT_EQ(detail->revealedView()->toPlainText(), "value of API_KEY");
    // The revealed value is read here, never typed into or cut.
    QTest::keyClicks(detail->revealedView(), "typed");
    // Cut is tried as well as typing because it would both change the text and take it away. The
    // view must ignore each of them.
    detail->revealedView()->selectAll();
    QTest::keySequence(detail->revealedView(), QKeySequence::Cut);
    EXPECT_EQ(detail->revealedView()->toPlainText(), "value of API_KEY");
    EXPECT_FALSE(detail->hiddenValueLabel()->isVisible());
    // The same button now does the opposite, so its accessible name, its tip and the matching
    // action all have to change together.
    EXPECT_EQ(detail->revealButton()->accessibleName(), "Hide Value");
    EXPECT_EQ(kit::HoverTip::of(detail->revealButton()), "Hide");
    EXPECT_EQ(detail->revealAction()->text(), "Hide");

    // Locking withdraws the permission given above. Nothing was typed, so there is no text to hold
    // back (maskPending() stays false), and the view is emptied rather than only hidden, so the
    // value doesn't linger in the widget.
    model->editingArea().unlocker().lock();
    EXPECT_FALSE(detail->isRevealed());
    EXPECT_FALSE(detail->maskPending());
    EXPECT_TRUE(detail->hiddenValueLabel()->isVisible());
    EXPECT_TRUE(detail->revealedView()->toPlainText().isEmpty());
    EXPECT_EQ(detail->revealButton()->accessibleName(), "Reveal");
}

TEST_F(SecretDetailTest, CopyingARevealedValueGoesThroughTheConcealedClipboard) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->revealButton()->click();
    ASSERT_TRUE(detail->isRevealed());

    auto* view = detail->revealedView();
    view->setFocus();
    view->selectAll();
    // The view's own copy shortcut is used here, not the copy button. It has to lead to the same
    // concealed clipboard, or a selected value would bypass the timed clearing checked next.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(clipboard->text());
    EXPECT_EQ(*clipboard->text(), "value of API_KEY");
    EXPECT_TRUE(clipboard->concealed());

    // The copied value is cleared at 60 on the fake clock: at 59 it is still there, one step later
    // it is gone. Advancing the clock alone runs nothing, and fireDue() is what fires the
    // deadlines reached.
    clock->advance(59);
    deadlines->fireDue();
    EXPECT_TRUE(clipboard->text());
    clock->advance(1);
    deadlines->fireDue();
    EXPECT_FALSE(clipboard->text());

    // The same for the in-place editor, and a cut too.
    detail->editButton()->click();
    // The value was revealed before editing began, so the editor already holds it without asking
    // the owner again.
    auto* editor = detail->inPlaceEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    ASSERT_TRUE(clipboard->text());
    EXPECT_EQ(*clipboard->text(), "value of API_KEY");
    EXPECT_TRUE(clipboard->concealed());
    // A cut does both halves: the text is on the clipboard and no longer in the editor.
    EXPECT_TRUE(editor->toPlainText().isEmpty());
}

TEST_F(SecretDetailTest, TheCopyButtonCopiesAfterAuthentication) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    // Copying needs the owner's consent in its own right, with its own reason, though the value is
    // never shown on the way.
    detail->copyButton()->click();
    EXPECT_EQ(authenticator->reasons, std::vector<std::string>{"copy API_KEY"});
    ASSERT_TRUE(clipboard->text());
    EXPECT_EQ(*clipboard->text(), "value of API_KEY");
    EXPECT_TRUE(clipboard->concealed());
}

TEST_F(SecretDetailTest, EditRenameTagAndSave) {
    // Sets up its own secrets instead of using showApiKey(), because my-app must hold just one for
    // the list check at the end, and the tag "dev" has to come from another project.
    addSecret("my-app", "API_KEY");
    addSecret("other", "TOKEN", {"dev"});
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);

    // The key goes to the list, not the pane, which shows that the shortcut works from where the
    // focus is after choosing a row.
    QTest::keyClick(window().secretList()->list(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(detail->isEditing());
    EXPECT_FALSE(detail->publishesEdit());
    EXPECT_TRUE(detail->deleteButton()->isVisible());
    EXPECT_TRUE(detail->replaceButton()->isVisible());

    detail->nameField()->selectAll();
    typeInto(detail->nameField(), "API_TOKEN");
    EXPECT_TRUE(model->selection().detailHasUnsavedChanges());
    EXPECT_FALSE(detail->publishesReveal());
    // Deleting with a draft open would leave the changes without a secret, so the button is
    // disabled and its tip tells the user how to get on. Moving is held back in the same way.
    EXPECT_FALSE(detail->deleteButton()->isEnabled());
    EXPECT_EQ(detail->deleteButton()->toolTip(), "Save or cancel your changes before deleting");
    EXPECT_EQ(detail->projectPicker()->toolTip(), "Save or revert your changes before moving");

    auto* tags = detail->tagField();
    EXPECT_EQ(tags->inputField()->placeholderText(), "Add tag…");
    typeInto(tags->inputField(), "#De");
    EXPECT_TRUE(tags->suggestionButtons().empty()); // "#" is not dropped for suggestions
    tags->inputField()->clear();
    typeInto(tags->inputField(), "De");
    // Matching ignores case and looks at the tags of every project: "De" finds "dev", which is
    // only used in the other one.
    ASSERT_EQ(tags->suggestionButtons().size(), 1u);
    EXPECT_EQ(tags->suggestionButtons()[0]->text(), "dev");
    tags->inputField()->selectAll();
    // The comma finishes the tag. On the way in the "#" is dropped and the letters are
    // lower-cased, so "#Deploy," becomes the chip "deploy" and the field is ready for the next
    // one.
    typeInto(tags->inputField(), "#Deploy,");
    ASSERT_EQ(tags->chips().size(), 1u);
    EXPECT_EQ(tags->chips()[0]->text(), "deploy");
    EXPECT_TRUE(tags->inputField()->text().isEmpty());

    detail->doneButton()->click();
    // A secret's id is made of its project and name, so a rename changes the id. The selection has
    // to move to the new one, or the pane would lose its secret after the save.
    EXPECT_EQ(model->selection().selectedSecretIDs(), std::set<std::string>{"my-app/API_TOKEN"});
    EXPECT_FALSE(memory->secret("my-app", "API_KEY"));
    const auto stored = memory->secret("my-app", "API_TOKEN");
    ASSERT_TRUE(stored);
    // The value was never revealed in this edit, yet it must come through the rename unchanged.
    EXPECT_EQ(stored->value, toBytes("value of API_KEY"));
    EXPECT_EQ(stored->metadata.tags, std::optional<std::vector<std::string>>({"deploy"}));

    // Fetched again, because the pane taken before the save need not be the one shown for the new
    // id.
    SecretDetail* renamed = pane();
    ASSERT_NE(renamed, nullptr);
    EXPECT_FALSE(renamed->isEditing());
    EXPECT_EQ(renamed->nameLabel()->text(), "API_TOKEN");
    EXPECT_EQ(renamed->shownTags(), QStringList{"deploy"});
    EXPECT_FALSE(model->selection().detailHasUnsavedChanges());
    auto* rows = window().sidebar()->rows();
    // The new tag must reach the sidebar without a restart or a manual reload: it has a row of its
    // own, with a count of one secret.
    const int deployRow = rows->rowOf(SidebarItem::tag("deploy"));
    ASSERT_GE(deployRow, 0);
    EXPECT_EQ(rows->index(deployRow).data(SidebarListModel::badgeRole).toInt(), 1);
    const auto& listed = window().secretList()->rows()->summaries();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "API_TOKEN");
}

// A screen reader or other assistive technology sets a field's whole text at once, without key
// events: what the fields then show is what is saved and searched.
TEST_F(SecretDetailTest, TextSetByAssistiveTechnologyIsUsed) {
    addSecret("my-app", "API_KEY");
    showProject("my-app");
    selectSecret("my-app/API_KEY");
    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    QTest::keyClick(window().secretList()->list(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(detail->isEditing());
    auto setText = [](QLineEdit* field, const QString& text) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        ASSERT_TRUE(accessible && accessible->editableTextInterface());
        // Replaces everything from the first to the last character in a single call, so a field
        // that only listened for key presses would miss it.
        accessible->editableTextInterface()->replaceText(0, field->text().size(), text);
    };
    setText(detail->nameField(), "API_TOKEN");
    EXPECT_TRUE(model->selection().detailHasUnsavedChanges());
    // The comma has to finish the tag here as well, although it arrives with the rest of the text
    // and not as a key of its own.
    setText(detail->tagField()->inputField(), "deploy,");
    EXPECT_EQ(detail->tagField()->chips().size(), 1u);
    detail->doneButton()->click();
    EXPECT_FALSE(memory->secret("my-app", "API_KEY"));
    const auto stored = memory->secret("my-app", "API_TOKEN");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->metadata.tags, std::optional<std::vector<std::string>>({"deploy"}));

    // Starts from some line edit, so that the check after the loop has an object to ask for its
    // name even when none matched. The loop then picks the one with the right accessible name.
    auto* search = window().findChild<QLineEdit*>();
    for (auto* field : window().findChildren<QLineEdit*>())
        if (field->accessibleName() == "Search All Projects")
            search = field;
    ASSERT_EQ(search->accessibleName(), "Search All Projects");
    setText(search, "TOKEN");
    EXPECT_EQ(model->selection().search(), "TOKEN");
}

TEST_F(SecretDetailTest, DoneWithNoChangesLeavesEditModeAndCtrlSSaves) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    // Done is enabled with no changes, as it is also the way out of editing. It leaves quietly,
    // without an alert.
    EXPECT_TRUE(detail->doneButton()->isEnabled());
    EXPECT_TRUE(detail->publishesSave());
    detail->doneButton()->click();
    EXPECT_FALSE(detail->isEditing());
    EXPECT_FALSE(model->alert());

    detail->editButton()->click();
    EXPECT_TRUE(detail->noteField()->font().italic()) << "the empty note's prompt is in italics";
    typeInto(detail->noteField(), "rotated monthly");
    EXPECT_FALSE(detail->noteField()->font().italic()) << "what the user types is not";
    // The shortcut has to work while the cursor is still in the note, without leaving the field
    // first, and it ends the edit just as Done does.
    QTest::keyClick(detail->noteField(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(detail->isEditing());
    const auto stored = memory->secret("my-app", "API_KEY");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->metadata.note, std::optional<std::string>("rotated monthly"));
    EXPECT_EQ(detail->noteLabel()->text(), "rotated monthly");
    detail->editButton()->click();
    EXPECT_FALSE(detail->noteField()->font().italic()) << "a stored note is not a prompt";
}

TEST_F(SecretDetailTest, InvalidNamesAndPendingTagsKeepEditing) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    detail->nameField()->selectAll();
    typeInto(detail->nameField(), "1bad");
    // A name that breaks the rule blocks saving on both paths: the button is disabled, and the
    // save command is withdrawn so that Ctrl+S can't get round it.
    EXPECT_TRUE(detail->nameHint()->isVisible());
    EXPECT_EQ(detail->nameHint()->text(),
              "Use UPPER_CASE letters, digits and underscores, not starting with a digit.");
    EXPECT_FALSE(detail->doneButton()->isEnabled());
    EXPECT_FALSE(detail->publishesSave());

    detail->nameField()->selectAll();
    typeInto(detail->nameField(), "API_KEY");
    // The name is valid again, so Done can be clicked, but text waiting in the tag field counts as
    // part of the edit. A space isn't allowed in a tag, so Done stops, shows the rule and leaves
    // the text for the user to correct.
    typeInto(detail->tagField()->inputField(), "two words");
    detail->doneButton()->click();
    EXPECT_TRUE(detail->isEditing());
    EXPECT_EQ(detail->tagField()->errorLabel()->text(),
              "Tags use lowercase letters, digits, dashes and underscores, up to 32 characters.");
    EXPECT_EQ(detail->tagField()->inputField()->text(), "two words");
    // Refusing one part of the edit must refuse all of it, so nothing has been written to the
    // secret so far.
    EXPECT_FALSE(memory->secret("my-app", "API_KEY")->metadata.tags);

    // A valid pending tag is added by Done.
    detail->tagField()->inputField()->selectAll();
    typeInto(detail->tagField()->inputField(), "Ops");
    // "Ops" is lower-cased like any other tag, even though no comma finished it.
    detail->doneButton()->click();
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(memory->secret("my-app", "API_KEY")->metadata.tags,
              std::optional<std::vector<std::string>>({"ops"}));
}

TEST_F(SecretDetailTest, ALockKeepsATypedValueHiddenAndDoneStoresIt) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    // Revealing while editing opens the value in the editor, not in the read-only view.
    detail->revealButton()->click();
    ASSERT_TRUE(detail->inPlaceEditor()->isVisible());
    detail->inPlaceEditor()->selectAll();
    typeInto(detail->inPlaceEditor(), "edited ");
    // Once the value is changed, hiding it could be mistaken for dropping the change, so the
    // button waits until the edit is saved or cancelled.
    EXPECT_FALSE(detail->revealButton()->isEnabled());
    EXPECT_EQ(detail->revealButton()->toolTip(), "Save or cancel your changes to the value first");

    // The lock may neither show the typed text nor lose it. The editor is emptied, a masked row
    // takes its place, and the pane keeps the typed text aside together with the stored value it
    // started from, which is what maskedBaseline() returns.
    model->editingArea().unlocker().lock();
    EXPECT_TRUE(detail->maskPending());
    EXPECT_TRUE(detail->maskedRow()->isVisible());
    EXPECT_FALSE(detail->isRevealed());
    EXPECT_EQ(detail->maskedBaseline(), std::optional<QString>("value of API_KEY"));
    EXPECT_TRUE(detail->inPlaceEditor()->toPlainText().isEmpty());

    // Saving works from the hidden text, so the user doesn't have to reveal it again to finish.
    detail->doneButton()->click();
    EXPECT_FALSE(detail->isEditing());
    // Typed bytes are stored exactly, the trailing space too.
    EXPECT_EQ(memory->secret("my-app", "API_KEY")->value, toBytes("edited "));
}

TEST_F(SecretDetailTest, ClickingAnotherRowWhileDirtyAsksFirst) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    typeInto(detail->noteField(), "draft");
    ASSERT_TRUE(model->selection().detailHasUnsavedChanges());

    // Selecting the row asks to navigate, and with unsaved changes the model puts the selection
    // back and remembers the destination. Both are checked: API_KEY is still selected, and a
    // navigation is waiting.
    selectSecret("my-app/DB_URL");
    QApplication::processEvents();
    EXPECT_EQ(model->selection().selectedSecretIDs(), std::set<std::string>{"my-app/API_KEY"});
    ASSERT_TRUE(model->selection().pendingNavigation());
    // The very same pane, not a new one for the same secret, as the draft lives in it.
    EXPECT_EQ(pane(), detail);
    EXPECT_EQ(detail->draft().note, "draft");

    // The window's discard confirmation answers "Discard".
    const Navigation destination = *model->selection().pendingNavigation();
    model->selection().discardChangesAndNavigate(destination);
    EXPECT_EQ(model->selection().selectedSecretIDs(), std::set<std::string>{"my-app/DB_URL"});
    SecretDetail* next = pane();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->summary().name, "DB_URL");
    EXPECT_FALSE(model->selection().detailHasUnsavedChanges());
    // The discarded note must not have been written on the way out.
    EXPECT_FALSE(memory->secret("my-app", "API_KEY")->metadata.note);
}

TEST_F(SecretDetailTest, FileSecretsShowTheirFileAndTakeAReplacement) {
    addFileSecret("my-app", "AUTH_KEY_PATH");
    showProject("my-app");
    selectSecret("my-app/AUTH_KEY_PATH");
    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->fileRow()->isVisible());
    EXPECT_FALSE(detail->valueRow()->isVisible());
    EXPECT_EQ(detail->fileNameLabel()->text(), "key.p8");
    // The 1234 bytes in the metadata round to 1 KB.
    EXPECT_EQ(detail->fileSizeLabel()->text(), "1 KB");
    EXPECT_FALSE(detail->publishesReveal());
    EXPECT_TRUE(detail->publishesEdit());

    // Not editing: a drop is refused.
    QMimeData data;
    // The explicit length of 4 takes the string past its NUL. Without it the file would hold only
    // "a". The same data is dropped twice, before and during the edit.
    data.setUrls({QUrl::fromLocalFile(
        QString::fromStdString(writeFile("new.p8", std::string("a\0b\xff", 4)).string()))});
    EXPECT_FALSE(detail->acceptDrop(&data));

    detail->editButton()->click();
    EXPECT_EQ(detail->fileDetailLabel()->text(), "1 KB. Or drop a file here.");
    EXPECT_TRUE(detail->replaceFileButton()->isVisible());

    detail->setFilePicker(
        [this](QWidget*, auto done) { done(writeFile("big.p8", std::string(512'001, 'x'))); });
    detail->replaceFileButton()->click();
    // The pane has no line of its own for a refused file as the sheet has, so the refusal is an
    // alert in the window. No replacement is held after it.
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "File too large");
    EXPECT_EQ(model->alert()->message, "Files up to 512 KB can be stored.");
    EXPECT_FALSE(detail->replacement());
    model->setAlert(std::nullopt);

    // The drop refused before is accepted now that the pane is editing, and it is only held as a
    // replacement: the labels show the new file while the store still has the old one.
    EXPECT_TRUE(detail->acceptDrop(&data));
    ASSERT_TRUE(detail->replacement());
    EXPECT_EQ(detail->fileNameLabel()->text(), "new.p8");
    EXPECT_EQ(detail->fileDetailLabel()->text(), "4 bytes. Or drop a file here.");
    detail->doneButton()->click();
    const auto stored = memory->secret("my-app", "AUTH_KEY_PATH");
    ASSERT_TRUE(stored);
    // The value, the file name and the size must change together, or the pane would describe a
    // file that is no longer the one stored.
    EXPECT_EQ(stored->value, toBytes(std::string("a\0b\xff", 4)));
    EXPECT_EQ(stored->metadata.filename, std::optional<std::string>("new.p8"));
    EXPECT_EQ(stored->metadata.byteCount, std::optional<std::int64_t>(4));
}

TEST_F(SecretDetailTest, DeleteAsksTheWindowAndIsRefusedWhilePaused) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    // The delete button is only shown while editing, and it is enabled here because nothing has
    // been changed yet.
    detail->editButton()->click();
    ASSERT_TRUE(detail->deleteButton()->isEnabled());
    EXPECT_EQ(detail->deleteButton()->toolTip(), "Move to Recently Deleted");
    detail->deleteButton()->click();
    // Clicking only records what is to be deleted, so that the window can ask. Nothing has left
    // the store at this point.
    ASSERT_TRUE(model->deletionArea().pendingDelete());
    EXPECT_EQ(model->deletionArea().pendingDelete()->front().name, "API_KEY");

    // Clears the first request, so that one found after the next attempt could only come from that
    // attempt.
    model->deletionArea().setPendingDelete(std::nullopt);
    model->onboardingArea().setAwaitingSync(true);
    EXPECT_FALSE(detail->deleteButton()->isEnabled());
    // The button is disabled and a click would do nothing, so the method is called directly. It
    // has to refuse by itself, because a command can reach it without the button.
    detail->requestDelete();
    EXPECT_FALSE(model->deletionArea().pendingDelete());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Changes are paused");
}

TEST_F(SecretDetailTest, ASheetOverTheDetailWithdrawsTheCommands) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    model->sheets().setShowingAddSecret(true);
    // The sheet is presented while events run, so the pane counts as covered only some moments
    // after the flag is set.
    ASSERT_TRUE(waitFor([&] { return !model->sheets().sheetsOverDetail().empty(); }));
    // A covered pane gives up its commands, so a shortcut pressed in the sheet can't act on the
    // secret behind it.
    EXPECT_TRUE(detail->isCovered());
    EXPECT_FALSE(detail->publishesEdit());
    EXPECT_FALSE(detail->publishesReveal());
    EXPECT_FALSE(detail->editButton()->isEnabled());
}

TEST_F(SecretDetailTest, AnEditWhoseSecretVanishedIsKeptAndCanBeDiscarded) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    typeInto(detail->noteField(), "keep me");
    // Deletes behind the model's back, as another program might. The reload then finds the secret
    // gone while its draft is still open.
    memory->deleteSecret("my-app", "API_KEY");
    model->reload();
    ASSERT_TRUE(model->library().orphanedSummary());
    // The pane must survive the reload, as it holds the only copy of the note. With no secret
    // behind it, deleting and revealing make no sense any more.
    EXPECT_EQ(pane(), detail);
    EXPECT_TRUE(detail->isOrphaned());
    EXPECT_TRUE(model->selection().detailHasUnsavedChanges());
    EXPECT_FALSE(detail->deleteButton()->isEnabled());
    EXPECT_FALSE(detail->publishesReveal());

    // Nothing of the value is part of the edit: there is nothing to save as a new secret.
    model->setAlert(std::nullopt);
    detail->doneButton()->click();
    // The refused save keeps the user in the edit, with the draft intact.
    EXPECT_TRUE(detail->isEditing());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Not saved");
    model->setAlert(std::nullopt);

    detail->cancelButton()->click();
    // The question is open as soon as click() returns, so it doesn't run an event loop of its own,
    // and the test can answer it here.
    QMessageBox* box = detail->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Discard your unsaved changes to API_KEY? This is the only copy.");
    EXPECT_TRUE(box->informativeText().isEmpty());
    // The button is found by its text, which also checks what the user reads on it.
    for (auto* button : box->buttons())
        if (button->text() == "Discard")
            button->click();
    // Discarding lets go of the kept summary and the selection together, so nothing points at the
    // vanished secret.
    EXPECT_FALSE(model->library().orphanedSummary());
    EXPECT_TRUE(model->selection().selectedSecretIDs().empty());
    EXPECT_FALSE(model->selection().detailHasUnsavedChanges());
}

// A value whose bytes aren't UTF-8 text shows what it is, is never edited in place and is only
// replaced whole: no save writes its replacement characters back.
TEST_F(SecretDetailTest, AValueThatIsNotTextIsKeptByteForByteAndOnlyReplacedWhole) {
    // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte character that the end of the value
    // cuts off. Each is shown as one replacement character, which makes "ab", a mark, "c" and a
    // second mark.
    const Bytes raw{'a', 'b', 0xff, 'c', 0xc3};
    addProject("my-app");
    memory->addSecret({"my-app", "BLOB", raw, {}});
    showProject("my-app");
    selectSecret("my-app/BLOB");
    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    // Used three times below, as each lock or save hides the value again. It also checks each time
    // that the pane has noticed the bytes aren't text.
    const auto reveal = [&] {
        detail->revealButton()->click();
        ASSERT_TRUE(detail->isRevealed());
        EXPECT_FALSE(detail->revealedValueIsText());
    };
    reveal();
    EXPECT_EQ(detail->revealedView()->toPlainText(), QStringLiteral("ab\uFFFDc\uFFFD"));
    EXPECT_TRUE(detail->notTextLabel()->isVisible());
    EXPECT_EQ(detail->notTextLabel()->text(),
              "This value isn't UTF-8 text. Bytes that aren't text show as \uFFFD.");

    detail->editButton()->click();
    // Editing the shown text would save the replacement characters in place of the real bytes, so
    // the read-only view stays, and the label changes to say how a new value can be entered.
    EXPECT_FALSE(detail->inPlaceEditor()->isVisible());
    EXPECT_TRUE(detail->revealedView()->isVisible());
    EXPECT_EQ(detail->notTextLabel()->text(), "This value isn't UTF-8 text, so it can't be edited "
                                              "here. Replace it to enter a new value.");
    EXPECT_TRUE(detail->replaceButton()->isEnabled());
    typeInto(detail->noteField(), "binary");
    detail->doneButton()->click();
    EXPECT_FALSE(detail->isEditing());
    // Only the note was changed. Saving it must write back the raw bytes, not the text made from
    // them for display.
    EXPECT_EQ(memory->secret("my-app", "BLOB")->value, raw);
    EXPECT_EQ(memory->secret("my-app", "BLOB")->metadata.note, "binary");

    // A lock while it is shown only hides it: there is no typed text to keep.
    detail = pane();
    detail->editButton()->click();
    reveal();
    model->editingArea().unlocker().lock();
    EXPECT_FALSE(detail->isRevealed());
    EXPECT_FALSE(detail->maskPending());
    // Showing such a value doesn't count as a change, so after the lock the edit is as untouched
    // as before.
    EXPECT_FALSE(detail->hasChanges());

    // Vanished while shown in an edit: saved as a new secret with its bytes as they were.
    reveal();
    typeInto(detail->noteField(), " kept");
    memory->deleteSecret("my-app", "BLOB");
    model->reload();
    ASSERT_TRUE(detail->isOrphaned());
    // Unlike the vanished edit in the test before, this one has the value on hand, since it was
    // revealed. That is enough to create the secret anew, from the raw bytes and not the displayed
    // text.
    detail->doneButton()->click();
    ASSERT_TRUE(memory->secret("my-app", "BLOB"));
    EXPECT_EQ(memory->secret("my-app", "BLOB")->value, raw);

    // Replaced whole: what was typed is stored.
    detail = pane();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    // Replacing opens an empty editor for a new value. It is the one way to turn these bytes into
    // text.
    detail->replaceButton()->click();
    typeInto(detail->newValueEditor(), "text now");
    detail->doneButton()->click();
    EXPECT_EQ(memory->secret("my-app", "BLOB")->value, toBytes("text now"));
}

TEST_F(SecretDetailTest, ClosingTheWindowHidesAnUntouchedRevealedValue) {
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->revealButton()->click();
    ASSERT_TRUE(detail->isRevealed());
    // The selection model counts window closes, and a change of the number is the signal. The pane
    // reacts to it at once, so the value isn't still showing when the window is opened again.
    model->selection().setWindowCloseGeneration(model->selection().windowCloseGeneration() + 1);
    EXPECT_FALSE(detail->isRevealed());
    EXPECT_TRUE(detail->hiddenValueLabel()->isVisible());
}

TEST_F(SecretDetailTest, ChoosingASuggestionAddsItAndRemovingAChipTakesItOut) {
    addSecret("other", "TOKEN", {"deploy", "dev"});
    SecretDetail* detail = showApiKey({"zeta"});
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    auto* tags = detail->tagField();
    typeInto(tags->inputField(), "dep");
    // "dep" fits "deploy" but not "dev", so just one suggestion is left of the two tags in the
    // other project.
    ASSERT_EQ(tags->suggestionButtons().size(), 1u);
    tags->suggestionButtons()[0]->click();
    // Tags are kept in order, so the one chosen last comes first, ahead of "zeta".
    EXPECT_EQ(detail->draft().tags, (std::vector<std::string>{"deploy", "zeta"}));
    ASSERT_EQ(tags->chips().size(), 2u);
    ASSERT_NE(tags->chips()[1]->removeButton(), nullptr);
    // The chips follow the same order, so the second one is "zeta". Removing it changes only the
    // draft, and the store follows with Done.
    tags->chips()[1]->removeButton()->click();
    EXPECT_EQ(detail->draft().tags, std::vector<std::string>{"deploy"});
    detail->doneButton()->click();
    EXPECT_EQ(memory->secret("my-app", "API_KEY")->metadata.tags,
              std::optional<std::vector<std::string>>({"deploy"}));
}

TEST_F(SecretDetailTest, SuggestionsShowStoredTagsAsTheirChipsDo) {
    // Tags another program stored, which the tag rule would never make.
    const std::vector<std::string> stored = {"dep\xE2\x80\xAEyolp", "dep\nline", "dep\\x",
                                             "dep&co"};
    addSecret("other", "TOKEN", stored);
    SecretDetail* detail = showApiKey();
    ASSERT_NE(detail, nullptr);
    detail->editButton()->click();
    auto* tags = detail->tagField();
    typeInto(tags->inputField(), "dep");
    // All four stored tags must be offered: an odd tag is shown in a readable form, not left out.
    ASSERT_EQ(tags->suggestionButtons().size(), stored.size());
    QStringList shown;
    QStringList heard;
    for (QPushButton* button : tags->suggestionButtons()) {
        shown << button->text();
        // The text and the accessible name are gathered separately because they differ for one
        // tag. In a button's text a single "&" marks a shortcut letter, so it is doubled to be
        // drawn, while a screen reader must hear just one.
        heard << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    }
    // Sorted so that the check doesn't depend on the order in which suggestions are offered.
    shown.sort();
    heard.sort();
    // Line breaks and direction marks are written as escapes, so a tag can't reorder or split the
    // text around it. A real backslash is doubled, which keeps a stored backslash and "n" apart
    // from a stored line break.
    EXPECT_EQ(shown, QStringList({"dep&&co", "dep\\\\x", "dep\\nline", "dep\\u202eyolp"}));
    EXPECT_EQ(heard, QStringList({"dep&co", "dep\\\\x", "dep\\nline", "dep\\u202eyolp"}));
}

// The project picker says what it does, whatever secret it moves and however its name fits.
struct PickerCase {
    // Becomes part of the test's name, so it may only hold letters, digits and underscores.
    const char* name;
    std::string project;
    bool file;
    // Done to the shown pane before the picker is read.
    std::function<void(SecretDetailTest&, SecretDetail*)> then;
    QString help;
    // Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
    friend void PrintTo(const PickerCase& which, std::ostream* out) { *out << which.name; }
};

// The steps in the cases below are lambdas and not members, so they can't reach the fixture's
// protected helpers. This class passes on the three they need as public methods.
class ProjectPickerHelp : public SecretDetailTest,
                          public ::testing::WithParamInterface<PickerCase> {
  public:
    void type(QWidget* field, const QString& text) { typeInto(field, text); }
    void pause() { model->onboardingArea().setAwaitingSync(true); }
    MainWindow& shown() { return window(); }
};

const char* const kLongProject =
    "a-project-whose-name-is-far-too-long-for-the-picker-to-show-whole";

TEST_P(ProjectPickerHelp, SaysItMovesTheSecretToScreenReadersAndInItsTooltip) {
    const PickerCase& which = GetParam();
    // The project gets a second secret first, so it exists already when the file secret is added.
    addSecret(which.project, "OTHER");
    if (which.file)
        addFileSecret(which.project, "API_KEY");
    else
        addSecret(which.project, "API_KEY");
    showProject(which.project);
    selectSecret(which.project + "/API_KEY");
    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    // Events run both before and after the step, so the pane is laid out when the step starts, and
    // the texts have been updated for its result when they are read.
    QApplication::processEvents();
    if (which.then)
        which.then(*this, detail);
    QApplication::processEvents();
    QComboBox* picker = detail->projectPicker();
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Description).toStdString(),
        which.help.toStdString());
    // The description has to match exactly, but the tooltip may hold more than the help, so it
    // only has to contain it.
    EXPECT_TRUE(picker->toolTip().contains(which.help)) << picker->toolTip().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Secrets, ProjectPickerHelp,
    ::testing::Values(
        PickerCase{"Text", "my-app", false, {}, "Move to another project"},
        PickerCase{"File", "my-app", true, {}, "Move to another project"},
        PickerCase{"Shared", "shared", false, {}, "Move to another project"},
        PickerCase{"ALongProjectName", kLongProject, false, {}, "Move to another project"},
        PickerCase{"AfterTheWindowNarrows", "my-app", false,
                   [](SecretDetailTest& fixture, SecretDetail*) {
                       // The cast holds because the test body passes itself, and it is always a
                       // ProjectPickerHelp.
                       auto& test = static_cast<ProjectPickerHelp&>(fixture);
                       // A narrower window leaves less room for the picker, which may then shorten
                       // the name it shows but not what it says it does.
                       test.shown().resize(860, 600);
                   },
                   "Move to another project"},
        PickerCase{"WhileChangesArePaused", "my-app", false,
                   [](SecretDetailTest& fixture, SecretDetail*) {
                       static_cast<ProjectPickerHelp&>(fixture).pause();
                   },
                   "Move to another project"},
        PickerCase{"WithUnsavedChanges", "my-app", false,
                   [](SecretDetailTest& fixture, SecretDetail* detail) {
                       detail->editButton()->click();
                       // One letter in the name field is enough to make the draft differ from the
                       // secret, and the help then gives the reason why moving has to wait.
                       static_cast<ProjectPickerHelp&>(fixture).type(detail->nameField(), "X");
                   },
                   "Save or revert your changes before moving"},
        PickerCase{"ALongProjectNameWithUnsavedChanges", kLongProject, false,
                   [](SecretDetailTest& fixture, SecretDetail* detail) {
                       detail->editButton()->click();
                       static_cast<ProjectPickerHelp&>(fixture).type(detail->nameField(), "X");
                   },
                   "Save or revert your changes before moving"}),
    [](const ::testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orrindel
