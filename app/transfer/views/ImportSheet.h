#pragma once

#include "app/transfer/ImportSession.h"

#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace orrindel {

namespace kit {
class ElidedLabel;
}

class ImportModel;
class ImportPreviewModel;

// The sheet "Import .env": brings in .env text from a file or the clipboard, previews what an
// import would do to the chosen project, and imports. It draws its ImportSession, which holds
// every rule.
class ImportSheet : public QDialog {
    Q_OBJECT
  public:
    ImportSheet(ImportModel& model, std::string project, std::optional<std::filesystem::path> file,
                QWidget* parent = nullptr);

    ImportSession& session() { return *session_; }
    QComboBox* projectPicker() const { return picker_; }
    QListView* preview() const { return list_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* pasteButton() const { return paste_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* importButton() const { return import_; }
    // The texts shown now; empty when hidden.
    QString fromText() const;
    QString failureText() const;
    QString createsText() const;
    // Draws the session again; also when the loaded projects or secrets changed.
    void refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void fillPicker();

    ImportSession* session_;
    ImportPreviewModel* rows_;
    QWidget* previewBox_;
    QComboBox* picker_;
    kit::ElidedLabel* from_;
    QWidget* createsRow_;
    kit::ElidedLabel* creates_;
    QLabel* createsIcon_;
    QListView* list_;
    QLabel* empty_;
    kit::ElidedLabel* failure_;
    QPushButton* choose_;
    QPushButton* paste_;
    QPushButton* cancel_;
    QPushButton* import_;
    bool appeared_ = false;
    bool fillingPicker_ = false;
};

} // namespace orrindel
