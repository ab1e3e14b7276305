#pragma once

// Qt's headers first: moc can't parse the standard library's concepts on their own.
#include <QDialog>

#include "app/application/AppModel.h"
#include "app/editor/FilePicker.h"
#include "core/store/Bytes.h"
#include "kit/GrowingTextEdit.h"
#include "kit/PromptLineEdit.h"

#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QUrl;

namespace orrindel {

class ConcealedTextEdit;
class DangerLabel;
class SheetMarker;

namespace kit {
class ElidedLabel;
}

// The New Secret sheet: a variable name (upper-cased as it is typed and checked against the
// project's secrets), a typed value or a file (chosen or dropped, at most 512,000 bytes), and an
// optional note. The model stores the secret; a refusal shows inside the sheet.
class AddSecretSheet : public QDialog {
    Q_OBJECT
  public:
    struct File {
        Bytes data;
        std::string filename;
    };

    AddSecretSheet(AppModel& model, std::string project, QWidget* parent = nullptr);
    ~AddSecretSheet() override;

    const std::string& project() const { return project_; }
    bool hasInput() const;
    // The message under the name, or none.
    std::optional<QString> nameProblem() const;
    bool canAdd() const;

    void add();
    void loadFile(const QUrl& url);
    // Files dropped on the sheet: the first is loaded. True when at least one came.
    bool acceptDrop(const QMimeData* data);
    void setKind(SecretKind kind);
    void setFilePicker(FilePicker picker) { filePicker_ = std::move(picker); }

    SecretKind kind() const { return kind_; }
    const std::optional<File>& file() const { return file_; }
    // The message above the buttons, empty when none is shown.
    QString failure() const { return failure_.value_or(QString()); }

    QLabel* titleLabel() const { return title_; }
    kit::PromptLineEdit* nameField() const { return name_; }
    DangerLabel* nameProblemLabel() const { return nameProblem_; }
    QAbstractButton* textKindButton() const { return textKind_; }
    QAbstractButton* fileKindButton() const { return fileKind_; }
    ConcealedTextEdit* valueEditor() const { return text_; }
    QWidget* dropZone() const { return dropZone_; }
    kit::ElidedLabel* dropZoneLabel() const { return dropLabel_; }
    QPushButton* chooseFileButton() const { return chooseFile_; }
    QPlainTextEdit* noteField() const { return note_; }
    DangerLabel* failureLabel() const { return failureLabel_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return addButton_; }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void nameEdited(const QString& text);
    void refresh();
    void setDropTargeted(bool targeted);

    AppModel& model_;
    std::string project_;
    SecretKind kind_ = SecretKind::text;
    std::optional<File> file_;
    std::optional<QString> failure_;
    bool added_ = false;
    bool dropTargeted_ = false;
    FilePicker filePicker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    QLabel* title_;
    kit::PromptLineEdit* name_;
    DangerLabel* nameProblem_;
    QAbstractButton* textKind_;
    QAbstractButton* fileKind_;
    QStackedWidget* valueStack_;
    ConcealedTextEdit* text_;
    QWidget* dropZone_;
    kit::ElidedLabel* dropLabel_;
    QPushButton* chooseFile_;
    kit::GrowingTextEdit* note_;
    DangerLabel* failureLabel_;
    QPushButton* cancel_;
    QPushButton* addButton_;
    SheetMarker* typedInput_;
};

// The New Secret sheet that the main and setup windows show while the model asks for it, on the
// model's chosen project. Each sheet starts empty.
QDialog* makeAddSecretSheet(AppModel& model, QWidget* window);

} // namespace orrindel
