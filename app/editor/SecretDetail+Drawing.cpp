// The secret detail's derived state and drawing: what it shows follows the model and the edits.
#include "app/common/SchedulerDelay.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/DangerLabel.h"
#include "app/editor/DetailTexts.h"
#include "app/editor/EditorText.h"
#include "app/editor/FilePicker.h"
#include "app/editor/FlowLayout.h"
#include "app/editor/FormGroup.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/SecretDetail.h"
#include "app/editor/SecretDetailParts.h"
#include "app/editor/TagField.h"
#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "core/store/NameRule.h"
#include "kit/Chip.h"
#include "kit/CopyButton.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/FieldBox.h"
#include "kit/HoverTip.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrindel {

using secretdetail::setTextIfChanged;
using secretdetail::SymbolButton;

namespace {

const char* const kChangeValueFirst = "Save or cancel your changes to the value first";

} // namespace

// --- Derived state ----------------------------------------------------------------------------

bool SecretDetail::valueChanged() const {
    // A revealed value with no original to compare with counts as changed. So does a masked entry,
    // whose text is no longer on screen but still waits to be saved.
    return (isRevealed_ && (!originalText_ || revealedText_ != *originalText_)) ||
           replacement_.has_value() || !newText_.isEmpty() || maskPending_;
}

// A pending tag counts before it is committed to the draft, so cancelling asks before dropping it.
bool SecretDetail::hasChanges() const {
    return draft_.differs(summary_) || draft_.hasPendingTag() || valueChanged();
}

// An orphan has something to save even when no field differs, which is why callers test this next
// to hasChanges().
bool SecretDetail::isOrphaned() const {
    const auto& orphan = model_.library().orphanedSummary();
    return orphan && orphan->id() == summary_.id();
}

// Pausing, an invalid name or maskedValueEmpty() blocks the save whatever has changed.
bool SecretDetail::canSave() const {
    return !paused() && (hasChanges() || isOrphaned()) &&
           NameRule::isValidVariableName(draft_.name) && !maskedValueEmpty();
}

// Tells whether hiding would lose nothing: true while hidden, and while the shown text equals the
// one revealed. An orphan's revealed value doesn't count as untouched, so toggleReveal() will not
// drop it.
bool SecretDetail::revealedValueUntouched() const {
    if (!isRevealed_)
        return true;
    return !isOrphaned() && originalText_ && *originalText_ == revealedText_;
}

// While something lies over the pane, publishesSave(), publishesReveal() and publishesEdit()
// answer false, so their three actions can't work on the form underneath.
bool SecretDetail::isCovered() const {
    return !model_.sheets().sheetsOverDetail().empty() || pickingFile_ || confirmCancel_ ||
           confirmDiscardOrphan_;
}

// Stays true in edit mode with nothing to save, because finishEditing() then simply ends the
// editing. Apart from a cover, only unsaved work that can't be saved turns it off, the same rule
// as for done_ in refresh().
bool SecretDetail::publishesSave() const {
    return isEditing_ && !isCovered() && !((hasChanges() || isOrphaned()) && !canSave());
}

// A changed draft is enough to turn this off, even with the value untouched, while the reveal_
// button in refreshValueRows() looks at the value alone.
bool SecretDetail::publishesReveal() const {
    return summary_.metadata.kind == SecretKind::text && !isReplacing_ && !hasChanges() &&
           !isOrphaned() && !isCovered();
}

bool SecretDetail::publishesEdit() const {
    return !isEditing_ && !isCovered() && !paused();
}

QString SecretDetail::nameFieldText() const {
    // While the name is unchanged the field holds its display form, which may differ from the
    // stored string. nameInField() maps that form back to the stored name, so showing it is not
    // taken for an edit.
    if (draft_.name == summary_.name)
        return shownQText(summary_.name);
    return QString::fromStdString(draft_.name);
}

std::string SecretDetail::nameInField(const QString& text) const {
    if (text == shownQText(summary_.name))
        return summary_.name;
    return text.toStdString();
}

QStringList SecretDetail::shownTags() const {
    QStringList tags;
    for (int i = 0; i < chips_->count(); ++i)
        if (auto* chip = qobject_cast<kit::Chip*>(chips_->itemAt(i)->widget()))
            tags << chip->text();
    return tags;
}

// --- Drawing ------------------------------------------------------------------------------------

void SecretDetail::refresh() {
    // The setters below can emit change signals; a handler that calls refresh() again returns here
    // instead of recursing.
    if (refreshing_)
        return;
    refreshing_ = true;
    const bool isPaused = paused();
    const bool changes = hasChanges();

    edit_->setVisible(!isEditing_);
    edit_->setEnabled(publishesEdit());
    edit_->setToolTip(isPaused ? QStringLiteral("Paused until your secrets arrive")
                               : QStringLiteral("Edit this secret"));
    cancel_->setVisible(isEditing_);
    done_->setVisible(isEditing_);
    done_->setEnabled(!((changes || isOrphaned()) && !canSave()));

    nameLabel_->setVisible(!isEditing_);
    nameLabel_->setFullText(shownQText(summary_.name));
    nameBox_->setVisible(isEditing_);
    nameField_->setEnabled(!isPaused);
    // QLineEdit::setText() moves the cursor to the end and drops the undo history, so an equal
    // text is not written again while the user types.
    if (const QString name = nameFieldText(); nameField_->text() != name)
        nameField_->setText(name);
    nameHint_->show(
        isEditing_ && !NameRule::isValidVariableName(draft_.name)
            ? QString::fromUtf8(NameRule::variableNameHint.data(),
                                static_cast<qsizetype>(NameRule::variableNameHint.size()))
            : QString());

    refreshValueRows();

    const QString current = QString::fromStdString(summary_.project);
    {
        // Rebuilding the list changes the current index, and that must not look like a choice in
        // the menu, which would move the secret.
        const QSignalBlocker block(project_);
        QStringList names;
        for (const auto& name : model_.library().projects())
            names << QString::fromStdString(name);
        QStringList shown;
        for (int i = 0; i < project_->count(); ++i)
            shown << project_->itemText(i);
        if (shown != names) {
            project_->clear();
            project_->addItems(names);
        }
        // findText() gives -1 for a project missing from the list, which leaves the picker with no
        // selection.
        project_->setCurrentIndex(project_->findText(current));
    }
    project_->setEnabled(!changes && !isOrphaned() && !isPaused);
    project_->setHelp(changes ? QStringLiteral("Save or revert your changes before moving")
                              : QStringLiteral("Move to another project"));

    refreshTags();
    refreshNote();

    deleteGroup_->setVisible(isEditing_);
    delete_->setEnabled(!isOrphaned() && !changes && !isPaused);
    delete_->setToolTip(changes ? QStringLiteral("Save or cancel your changes before deleting")
                                : QStringLiteral("Move to Recently Deleted"));

    const bool save = publishesSave();
    const bool reveal = publishesReveal();
    const bool edit = publishesEdit();
    const QString revealText = isRevealed_ ? QStringLiteral("Hide") : QStringLiteral("Reveal");
    // Compared before the actions are set, as afterwards the old state is gone. commandsChanged
    // goes out only if one of these four values differs.
    const bool commands = saveAction_->isEnabled() != save ||
                          revealAction_->isEnabled() != reveal ||
                          editAction_->isEnabled() != edit || revealAction_->text() != revealText;
    saveAction_->setEnabled(save);
    revealAction_->setEnabled(reveal);
    revealAction_->setText(revealText);
    editAction_->setEnabled(edit);

    reportUnsavedChanges();
    // Lowered before the signal, so that a listener calling refresh() gets a full run.
    refreshing_ = false;
    if (commands)
        emit commandsChanged();
}

void SecretDetail::refreshValueRows() {
    const bool file = summary_.metadata.kind == SecretKind::file;
    const bool isPaused = paused();
    const bool untouched = revealedValueUntouched();

    // For a text secret exactly one of these three rows shows: the value, the masked entry or the
    // new value's editor. A file shows none of them and uses fileRow_.
    valueRow_->setVisible(!file && !isReplacing_);
    maskedRow_->setVisible(!file && isReplacing_ && maskPending_);
    newValueRow_->setVisible(!file && isReplacing_ && !maskPending_);
    const bool text = revealedValueIsText();
    // Only text is edited in place; a revealed value that isn't text stays in revealedView_ even
    // in edit mode, with notText_ shown as well.
    inPlaceBox_->setVisible(!file && !isReplacing_ && isRevealed_ && isEditing_ && text);
    fileRow_->setVisible(file);

    bullets_->setVisible(!isRevealed_);
    revealedView_->setVisible(isRevealed_ && (!isEditing_ || !text));
    notText_->setVisible(isRevealed_ && !text);
    notText_->setText(DetailTexts::notText(isEditing_));
    if (isRevealed_) {
        setTextIfChanged(revealedView_, revealedText_);
        setTextIfChanged(inPlaceEditor_, revealedText_);
    } else {
        // Hiding the widgets alone would leave the value in them, so both are given an empty text.
        setTextIfChanged(revealedView_, QString());
        setTextIfChanged(inPlaceEditor_, QString());
    }
    // While the mask is pending newText_ keeps the entry for save(), but the editor doesn't get
    // it.
    if (!maskPending_)
        setTextIfChanged(newValueEditor_, newText_);
    else
        setTextIfChanged(newValueEditor_, QString());
    // Says what Done will do with the entry as it stands; read with the field as well.
    const QString caption = DetailTexts::newValueCaption(newText_.isEmpty());
    newValueCaption_->setText(caption);
    newValueEditor_->setAccessibleDescription(caption);

    const QString revealName = isRevealed_ ? QStringLiteral("Hide") : QStringLiteral("Reveal");
    static_cast<SymbolButton*>(reveal_)->setSymbol(isRevealed_ ? QStringLiteral("eye.slash")
                                                               : QStringLiteral("eye"));
    // A screen reader hears what Hide hides: the window has another Hide (Get Started's).
    reveal_->setAccessibleName(isRevealed_ ? QStringLiteral("Hide Value") : revealName);
    // An edited value can't be hidden, since forgetReveal() would drop the edit.
    reveal_->setEnabled(untouched);
    // The name says what the icon does; only why it is off is worth hearing as well.
    kit::HoverTip::set(reveal_, untouched ? revealName : QString());
    reveal_->setToolTip(untouched ? QString() : QString::fromUtf8(kChangeValueFirst));
    replace_->setVisible(isEditing_);
    replace_->setEnabled(!isPaused && untouched);
    replace_->setToolTip(untouched
                             ? QStringLiteral("Type or paste a new value. The old one isn't shown.")
                             : QString::fromUtf8(kChangeValueFirst));
    inPlaceEditor_->setEnabled(!isPaused);
    newValueEditor_->setEnabled(!isPaused);

    if (file) {
        // A loaded replacement wins over the stored metadata for both size and name. With neither,
        // the size is left out and the name falls back to "file".
        std::optional<std::int64_t> size;
        if (replacement_)
            size = static_cast<std::int64_t>(replacement_->data.size());
        else if (summary_.metadata.byteCount)
            size = *summary_.metadata.byteCount;
        const QString sizeText = size ? DetailTexts::byteCount(*size) : QString();
        QString name = QStringLiteral("file");
        if (replacement_)
            name = shownQText(replacement_->filename);
        else if (summary_.metadata.filename)
            name = shownQText(*summary_.metadata.filename);
        fileName_->setFullText(name);
        // With a size text of "2 KB" this reads "2 KB. Or drop a file here."; without one only the
        // hint is left.
        QStringList detail;
        if (!sizeText.isEmpty())
            detail << sizeText;
        detail << QStringLiteral("Or drop a file here.");
        fileDetail_->setText(detail.join(QStringLiteral(". ")));
        fileDetail_->setVisible(isEditing_);
        fileSize_->setText(sizeText);
        fileSize_->setVisible(!isEditing_ && !sizeText.isEmpty());
        replaceFile_->setVisible(isEditing_);
        replaceFile_->setEnabled(!isPaused);
    }
}

void SecretDetail::refreshTags() {
    const bool isPaused = paused();
    tagsView_->setVisible(!isEditing_);
    tagsEdit_->setVisible(isEditing_);
    hideView_->setVisible(!isEditing_);
    hideEdit_->setVisible(isEditing_);

    const auto tags = summary_.tags();
    // Chips are rebuilt only for changed tags, so other refreshes keep the widgets. The count also
    // catches a layout that no longer matches shownChipTags_.
    if (tags != shownChipTags_ || chips_->count() != static_cast<int>(tags.size())) {
        chips_->clear();
        for (const auto& tag : tags)
            chips_->addWidget(new kit::Chip(shownQText(tag), false));
        shownChipTags_ = tags;
    }
    chipsHost_->setVisible(!tags.empty());
    noTags_->setVisible(tags.empty());

    std::vector<std::string> suggestions;
    for (const auto& tag : model_.library().allTags())
        suggestions.push_back(tag.name);
    tagField_->setSuggestions(std::move(suggestions));
    // The field shows the draft's tags while the chips show the saved ones; a refused tag in
    // save() sets tagError_.
    tagField_->setEntry({draft_.tags, draft_.pendingTag, tagError_});
    tagField_->setEnabled(!isPaused);

    hideValue_->setText(draft_.effectiveHideInAgentOutput() ? QStringLiteral("On")
                                                            : QStringLiteral("Off"));
    {
        // The switch follows the draft here, which must not fire its signals as if the user had
        // flipped it.
        const QSignalBlocker block(hideSwitch_);
        hideSwitch_->setChecked(draft_.effectiveHideInAgentOutput());
    }
    hideSwitch_->setEnabled(!isPaused);
}

void SecretDetail::refreshNote() {
    const auto& note = summary_.metadata.note;
    const bool hasNote = note && !note->empty();
    // Edit mode shows the field, filled from the draft. Outside it the saved note shows or, when
    // that is missing or empty, noteNone_.
    noteEdit_->setVisible(isEditing_);
    noteView_->setVisible(!isEditing_ && hasNote);
    noteNone_->setVisible(!isEditing_ && !hasNote);
    noteText_->setText(hasNote ? QString::fromStdString(*note) : QString());
    setTextIfChanged(noteField_, QString::fromStdString(draft_.note));
    noteField_->setEnabled(!paused());

    addedRow_->setVisible(summary_.added.has_value());
    if (summary_.added)
        added_->setText(DetailTexts::day(*summary_.added));
    modifiedRow_->setVisible(summary_.modified.has_value());
    if (summary_.modified)
        modified_->setText(DetailTexts::day(*summary_.modified));
}

void SecretDetail::reportUnsavedChanges() {
    const bool unsaved = hasChanges() || isOrphaned();
    // refresh() calls this on each run, so the selection model hears only of a switch between
    // saved and unsaved. requestDelete() asks that model before it goes on.
    if (reportedUnsaved_ == unsaved)
        return;
    reportedUnsaved_ = unsaved;
    model_.selection().setDetailHasUnsavedChanges(unsaved);
}

} // namespace orrindel
