/*
 * Carries an edit of the secret from start to end: beginEditing() shows the form, save() gathers
 * the draft and the value into one SecretEdit, and endEditing() takes the form away. Until then
 * the draft, a typed or revealed value and a loaded file are held apart, and resetEdits() drops
 * them together. Cancelling asks first when something would be lost, and the answer arrives later
 * through the message box's finished signal. File drops, deletion and moves start here too.
 */
#include "app/editor/SecretDetail.h"

#include "app/common/AlertWidth.h"
#include "app/common/FocusReturn.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/DetailTexts.h"
#include "app/editor/ValueFile.h"
#include "app/model/ShownText.h"
#include "app/moving/MovingModel.h"
#include "app/selection/SelectionModel.h"
#include "core/store/TagRule.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace orrindel {
namespace {

// Lengths can differ between the two forms: "é" is one QChar but two bytes, C3 A9.
Bytes utf8Bytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Bytes(utf8.begin(), utf8.end());
}

} // namespace

void SecretDetail::beginEditing() {
    isEditing_ = true;
    refresh();
    // The keyboard goes on in the form, not in the list or on the button that went away.
    if (nameField_->isVisible() && nameField_->isEnabled())
        nameField_->setFocus(Qt::OtherFocusReason);
}

void SecretDetail::cancelEditing() {
    // Tested first, as an orphan may have changes too and needs the wording that warns of the only
    // copy.
    if (isOrphaned()) {
        showConfirmation(true);
        return;
    }
    if (hasChanges()) {
        showConfirmation(false);
        return;
    }
    resetEdits();
    endEditing();
}

void SecretDetail::finishEditing() {
    switch (save()) {
    case SaveOutcome::saved:
        endEditing();
        return;
    case SaveOutcome::nothingToSave:
        resetEdits();
        endEditing();
        return;
    // The form stays open with the entries in place, so the user can correct them and try again.
    case SaveOutcome::notSaved:
        refresh();
        return;
    }
}

void SecretDetail::discardEdits() {
    resetEdits();
    endEditing();
}

void SecretDetail::endEditing() {
    isEditing_ = false;
    // The form's controls are about to go: the keyboard goes back first, not on to whatever
    // follows them.
    if (holdsFocus(this))
        emit focusHandedBack();
    refresh();
}

// Doesn't redraw: each caller goes on to endEditing(), which calls refresh().
void SecretDetail::resetEdits() {
    draft_ = SecretDraft::from(summary_);
    tagError_.reset();
    forgetReveal();
    newText_.clear();
    isReplacing_ = false;
    maskPending_ = false;
    maskedBaseline_.reset();
    replacement_.reset();
}

void SecretDetail::showConfirmation(bool orphan) {
    if (confirmation_)
        return;
    const QString name = shownQText(summary_.name);
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    kit::setAlertIcon(box, QMessageBox::Warning);
    if (orphan) {
        box->setText(
            QStringLiteral("Discard your unsaved changes to %1? This is the only copy.").arg(name));
    } else {
        box->setText(QStringLiteral("Discard your changes to %1?").arg(name));
        if (valueChanged())
            box->setInformativeText(
                QStringLiteral("The new value you entered isn't stored anywhere else."));
    }
    auto* discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    auto* keep = box->addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    keepNamesShort(box);
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    (orphan ? confirmDiscardOrphan_ : confirmCancel_) = true;
    // Closing the box by anything but Discard, Escape included, keeps the edits. The flags drop
    // first so that the refresh() at the end no longer finds the pane covered by this box.
    connect(box, &QMessageBox::finished, this, [this, box, discard, orphan] {
        const bool discarded = box->clickedButton() == discard;
        confirmDiscardOrphan_ = false;
        confirmCancel_ = false;
        if (discarded) {
            if (orphan)
                model_.selection().discardOrphanedEdit();
            else
                discardEdits();
        }
        refresh();
    });
    confirmation_ = box;
    // The flag is set by now, so isCovered() turns the commands off before the box opens. open()
    // doesn't wait for the answer.
    refresh();
    box->open();
}

SecretDetail::SaveOutcome SecretDetail::save() {
    SecretDraft committed = draft_;
    // Commits a tag still pending in the field, so that Done doesn't lose it. A refused one sets
    // the error for the field and stops the save.
    const bool tagAdded = committed.commitPendingTag();
    draft_ = committed;
    if (!tagAdded) {
        tagError_ = std::string(TagRule::hint);
        refresh();
        return SaveOutcome::notSaved;
    }
    tagError_.reset();
    // Asked after the tag is committed, so that the comparison includes it.
    if (!isOrphaned() && !draft_.differs(summary_) && !valueChanged())
        return SaveOutcome::nothingToSave;
    if (!canSave())
        return SaveOutcome::notSaved;

    SecretEdit edit;
    edit.name = draft_.name;
    // A typed replacement or masked entry wins over a revealed value. maskedBaseline_ is set when
    // the entry began as an edit of a revealed text, and hands that earlier text on with the new
    // one.
    if (isReplacing_ && !newText_.isEmpty()) {
        edit.newValue = utf8Bytes(newText_);
        if (maskedBaseline_)
            edit.revealedText = maskedBaseline_->toStdString();
    } else if (isRevealed_) {
        const bool untouched = originalText_ && *originalText_ == revealedText_ && !isOrphaned();
        if (!untouched) {
            // A value that isn't text can't be edited here: it goes as it was revealed.
            edit.newValue = nonTextValue_ ? *nonTextValue_ : utf8Bytes(revealedText_);
            if (originalText_)
                edit.revealedText = originalText_->toStdString();
        }
    }
    // Overrides a value set above and builds the metadata anew from the file.
    if (replacement_) {
        edit.newValue = replacement_->data;
        SecretMetadata metadata;
        metadata.kind = SecretKind::file;
        metadata.filename = replacement_->filename;
        metadata.byteCount = static_cast<std::int64_t>(replacement_->data.size());
        edit.fileMetadata = metadata;
    }
    // Tags and the hide setting are left unset when they equal the saved state; name and note go
    // along every time.
    if (draft_.tags != summary_.tags())
        edit.tags = draft_.tags;
    if (draft_.hideInAgentOutput != summary_.metadata.hideInAgentOutput)
        edit.hideInAgentOutput = draft_.hideInAgentOutput;
    edit.note = draft_.note;

    // The model refuses while paused and takes the orphaned case itself.
    if (!model_.editingArea().saveEdits(summary_, edit))
        return SaveOutcome::notSaved;
    // Reached only after success: the returns above leave the value entry in place for another
    // try.
    forgetReveal();
    newText_.clear();
    isReplacing_ = false;
    maskPending_ = false;
    maskedBaseline_.reset();
    replacement_.reset();
    return SaveOutcome::saved;
}

void SecretDetail::startReplacing() {
    // forgetReveal() below would lose an edited revealed value, or an orphan's, so the request
    // does nothing.
    if (isRevealed_ && (isOrphaned() || !originalText_ || revealedText_ != *originalText_))
        return;
    forgetReveal();
    newText_.clear();
    isReplacing_ = true;
    refresh();
    // The new value is typed next, so the keyboard goes there.
    newValueEditor_->setFocus(Qt::OtherFocusReason);
}

void SecretDetail::loadReplacement(const QUrl& url) {
    if (!url.isLocalFile())
        return;
    // An outcome other than loaded leaves an earlier replacement_ as it was.
    ValueFile file = ValueFile::read(url.toLocalFile().toStdString());
    switch (file.outcome) {
    case ValueFile::Outcome::tooLarge:
        model_.setAlert(AppAlert::make("File too large", DetailTexts::filesUpTo().toStdString()));
        return;
    case ValueFile::Outcome::failed:
        model_.showError(
            std::runtime_error("Couldn't read " + file.filename + ": " + file.failure));
        return;
    case ValueFile::Outcome::loaded:
        replacement_ = Replacement{std::move(file.data), std::move(file.filename)};
        refresh();
        return;
    }
}

bool SecretDetail::acceptDrop(const QMimeData* data) {
    if (!isEditing_ || paused() || summary_.metadata.kind != SecretKind::file || !data ||
        data->urls().isEmpty())
        return false;
    // Only the first of several URLs counts. The result says that the drop was taken, not that the
    // file was loaded.
    loadReplacement(data->urls().first());
    return true;
}

void SecretDetail::importerFinished(const std::optional<std::filesystem::path>& file) {
    // Checked again here, as editing may have ended or a pause begun while the picker was open.
    if (!file || !isEditing_ || paused())
        return;
    loadReplacement(QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

void SecretDetail::requestDelete() {
    if (model_.selection().detailHasUnsavedChanges())
        return;
    if (model_.refuseWhilePaused())
        return;
    model_.deletionArea().setPendingDelete(std::vector<SecretSummary>{summary_});
}

void SecretDetail::dragEnterEvent(QDragEnterEvent* event) {
    // Takes a drag with any URLs; edit mode, pause and the secret's kind are checked by
    // acceptDrop() at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void SecretDetail::dropEvent(QDropEvent* event) {
    if (acceptDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SecretDetail::moveToProject(const QString& project) {
    // Copied because the pane may be gone when the timer fires; the lambda uses none of its
    // members.
    const SecretSummary moved = summary_;
    // Puts the picker back on the current project, since the move is only requested and may not
    // happen.
    refresh();
    // A move replaces this pane with one for the secret's new identity, so it runs once the
    // picker's signal is over.
    QTimer::singleShot(
        0, &model_, [model = QPointer<AppModel>(&model_), moved, target = project.toStdString()] {
            if (model)
                model->movingArea().requestMoveOrCopy({moved}, target, false, std::nullopt,
                                                      std::nullopt, true);
        });
}

} // namespace orrindel
