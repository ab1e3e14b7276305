#pragma once

// Qt's headers first: moc can't parse the standard library's concepts on their own.
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "app/application/AppModel.h"
#include "app/editor/FilePicker.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/SecretDraft.h"
#include "core/store/Bytes.h"
#include "kit/ElidedLabel.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QBoxLayout;
class QDragEnterEvent;
class QDropEvent;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QUrl;

namespace orrindel {

class ConcealedTextEdit;
class DangerLabel;
class FlowLayout;
class TagField;

namespace kit {
class CopyButton;
class SymbolView;
} // namespace kit

// The detail column's pane of one secret: its name and kind, its value hidden until the owner
// reveals it, its project, tags, hide-in-agent-output choice, note and dates; in edit mode the
// same form becomes editable. The pane never touches the store: every read and change goes
// through the model. A pane belongs to one secret id; another secret gets a fresh pane.
class SecretDetail : public QWidget {
    Q_OBJECT
  public:
    enum class SaveOutcome { saved, nothingToSave, notSaved };
    struct Replacement {
        Bytes data;
        std::string filename;
    };

    SecretDetail(AppModel& model, SecretSummary summary, QWidget* parent = nullptr);
    ~SecretDetail() override;

    const SecretSummary& summary() const { return summary_; }

    // --- Derived state ----------------------------------------------------------------------
    bool valueChanged() const;
    bool hasChanges() const;
    bool isOrphaned() const;
    bool maskedValueEmpty() const { return maskPending_ && newText_.isEmpty(); }
    bool paused() const { return model_.changesArePaused(); }
    bool canSave() const;
    bool revealedValueUntouched() const;
    bool isCovered() const;

    // --- The commands the menus run; each is published (enabled) only while it applies -----
    bool publishesSave() const;
    bool publishesReveal() const;
    bool publishesEdit() const;
    QAction* saveAction() const { return saveAction_; }
    QAction* revealAction() const { return revealAction_; }
    QAction* editAction() const { return editAction_; }

    // --- Operations ------------------------------------------------------------------------
    void toggleReveal();
    void forgetReveal();
    void maskOnLock();
    void beginEditing();
    void cancelEditing();
    void finishEditing();
    void discardEdits();
    void resetEdits();
    SaveOutcome save();
    void startReplacing();
    void loadReplacement(const QUrl& url);
    bool acceptDrop(const QMimeData* data);
    void importerFinished(const std::optional<std::filesystem::path>& file);
    void requestDelete();
    void setFilePicker(FilePicker picker) { filePicker_ = std::move(picker); }

    // --- State, for tests and the gallery --------------------------------------------------
    const SecretDraft& draft() const { return draft_; }
    bool isEditing() const { return isEditing_; }
    bool isRevealed() const { return isRevealed_; }
    bool isReplacing() const { return isReplacing_; }
    bool maskPending() const { return maskPending_; }
    const QString& revealedText() const { return revealedText_; }
    // False while the revealed value's bytes aren't UTF-8 text: it is shown with replacement
    // characters, never edited in place, and can only be replaced whole.
    bool revealedValueIsText() const { return !nonTextValue_; }
    const QString& newText() const { return newText_; }
    const std::optional<QString>& maskedBaseline() const { return maskedBaseline_; }
    const std::optional<Replacement>& replacement() const { return replacement_; }
    const std::optional<std::string>& tagError() const { return tagError_; }

    // --- Parts, for tests and the gallery --------------------------------------------------
    QPushButton* editButton() const { return edit_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLineEdit* nameField() const { return nameField_; }
    DangerLabel* nameHint() const { return nameHint_; }
    QLabel* hiddenValueLabel() const { return bullets_; }
    ConcealedTextEdit* revealedView() const { return revealedView_; }
    // Under a revealed value that isn't UTF-8 text: says so, and how to change it.
    QLabel* notTextLabel() const { return notText_; }
    ConcealedTextEdit* inPlaceEditor() const { return inPlaceEditor_; }
    ConcealedTextEdit* newValueEditor() const { return newValueEditor_; }
    // Under the new value: what Done does with it.
    QLabel* newValueCaption() const { return newValueCaption_; }
    QToolButton* revealButton() const { return reveal_; }
    kit::CopyButton* copyButton() const { return copy_; }
    QPushButton* replaceButton() const { return replace_; }
    QWidget* valueRow() const { return valueRow_; }
    QWidget* maskedRow() const { return maskedRow_; }
    QWidget* newValueRow() const { return newValueRow_; }
    QWidget* fileRow() const { return fileRow_; }
    QLabel* fileNameLabel() const { return fileName_; }
    QLabel* fileDetailLabel() const { return fileDetail_; }
    QLabel* fileSizeLabel() const { return fileSize_; }
    QPushButton* replaceFileButton() const { return replaceFile_; }
    QComboBox* projectPicker() const { return project_; }
    QWidget* tagsRow() const { return tagsView_; }
    QLabel* noTagsLabel() const { return noTags_; }
    QStringList shownTags() const;
    TagField* tagField() const { return tagField_; }
    QLabel* hideValueLabel() const { return hideValue_; }
    QCheckBox* hideSwitch() const { return hideSwitch_; }
    QLabel* noteLabel() const { return noteText_; }
    QPlainTextEdit* noteField() const { return noteField_; }
    QLabel* addedLabel() const { return added_; }
    QLabel* modifiedLabel() const { return modified_; }
    QPushButton* deleteButton() const { return delete_; }
    // The discard confirmation shown now, or null.
    QMessageBox* confirmation() const { return confirmation_.data(); }

  signals:
    // A published command appeared, went or changed its text.
    void commandsChanged();
    // Editing ended with the keyboard in the pane; the controls that had it are gone, so the
    // column the pane sits in gives it a place.
    void focusHandedBack();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildToolbar(QBoxLayout* into);
    QWidget* buildHeader();
    QWidget* buildValueGroup();
    QWidget* buildTagsGroup();
    QWidget* buildNoteGroup();
    QWidget* buildDeleteRow();
    void connectModel();
    void endEditing();

    // Redraws every part from the state, reports unsaved changes and the commands.
    void refresh();
    void refreshValueRows();
    void refreshTags();
    void refreshNote();
    void summaryReloaded();
    void reportUnsavedChanges();
    void showConfirmation(bool orphan);
    void copyConcealed(const QString& text);
    void moveToProject(const QString& project);
    void copyValue(std::function<void(bool)> done);
    // The name field shows the stored name as names are shown (shownText), so while it reads so,
    // it stands for the stored name; anything else in it is the name typed.
    QString nameFieldText() const;
    std::string nameInField(const QString& text) const;

    AppModel& model_;
    SecretSummary summary_;
    SecretDraft draft_;
    std::optional<std::string> tagError_;
    QString revealedText_;
    bool isRevealed_ = false;
    std::optional<QString> originalText_;
    // The revealed bytes, kept only while they aren't UTF-8 text (wiped when forgotten).
    std::optional<Bytes> nonTextValue_;
    QString newText_;
    bool isReplacing_ = false;
    bool maskPending_ = false;
    std::optional<Replacement> replacement_;
    bool confirmDiscardOrphan_ = false;
    bool isEditing_ = false;
    bool confirmCancel_ = false;
    std::optional<QString> maskedBaseline_;
    bool pickingFile_ = false;

    std::optional<bool> reportedUnsaved_;
    bool refreshing_ = false;
    FilePicker filePicker_;
    // Answers of reveals still running when the pane goes are ignored.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    QAction* saveAction_;
    QAction* revealAction_;
    QAction* editAction_;

    QPushButton* edit_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* done_ = nullptr;
    kit::SymbolView* kindSymbol_ = nullptr;
    kit::ElidedLabel* nameLabel_ = nullptr;
    QWidget* nameBox_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    DangerLabel* nameHint_ = nullptr;
    QWidget* valueRow_ = nullptr;
    QLabel* bullets_ = nullptr;
    ConcealedTextEdit* revealedView_ = nullptr;
    QLabel* notText_ = nullptr;
    QToolButton* reveal_ = nullptr;
    kit::CopyButton* copy_ = nullptr;
    QPushButton* replace_ = nullptr;
    QWidget* inPlaceBox_ = nullptr;
    ConcealedTextEdit* inPlaceEditor_ = nullptr;
    QWidget* maskedRow_ = nullptr;
    QWidget* newValueRow_ = nullptr;
    QLabel* newValueCaption_ = nullptr;
    ConcealedTextEdit* newValueEditor_ = nullptr;
    QWidget* fileRow_ = nullptr;
    kit::ElidedLabel* fileName_ = nullptr;
    QLabel* fileDetail_ = nullptr;
    QLabel* fileSize_ = nullptr;
    QPushButton* replaceFile_ = nullptr;
    ProjectPicker* project_ = nullptr;
    QWidget* tagsView_ = nullptr;
    QWidget* chipsHost_ = nullptr;
    FlowLayout* chips_ = nullptr;
    QLabel* noTags_ = nullptr;
    std::vector<std::string> shownChipTags_;
    QWidget* tagsEdit_ = nullptr;
    TagField* tagField_ = nullptr;
    QWidget* hideView_ = nullptr;
    QLabel* hideValue_ = nullptr;
    QWidget* hideEdit_ = nullptr;
    QCheckBox* hideSwitch_ = nullptr;
    QWidget* noteView_ = nullptr;
    QLabel* noteText_ = nullptr;
    QWidget* noteNone_ = nullptr;
    QWidget* noteEdit_ = nullptr;
    QPlainTextEdit* noteField_ = nullptr;
    QWidget* addedRow_ = nullptr;
    QLabel* added_ = nullptr;
    QWidget* modifiedRow_ = nullptr;
    QLabel* modified_ = nullptr;
    QWidget* deleteGroup_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

} // namespace orrindel
