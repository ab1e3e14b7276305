#pragma once

#include "app/filechanges/views/FileChangesListView.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QMessageBox;
class QStackedLayout;

namespace orrindel {

class FileChangesModel;
class FileChangeRowDelegate;
class FileChangesListModel;
class FileReviewPresenter;

namespace kit {
class EmptyState;
}

// The File Changes tab of the settings window: every change Orrindel made to the user's files,
// newest first, each with "Undo" (or "Restore") and "Show in File Manager". It also presents
// the review of an undo and the settings window's alert. The model does all the work.
class FileChangesView : public QWidget {
    Q_OBJECT
  public:
    using ShowFile = std::function<void(const std::filesystem::path&)>;

    // `showFile` reveals a saved copy; empty: the desktop's file manager.
    explicit FileChangesView(FileChangesModel& model, ShowFile showFile = {},
                             QWidget* parent = nullptr);
    ~FileChangesView() override;

    FileChangesListView* list() const { return list_; }
    FileChangesListModel* rows() const { return rows_; }
    FileChangeRowDelegate* delegate() const { return delegate_; }
    kit::EmptyState* emptyState() const { return empty_; }
    // The note about old side copies of each content; visible only while some still exist.
    QLabel* legacyNote() const;
    bool showsList() const;
    FileReviewPresenter* presenter() const { return presenter_; }
    QMessageBox* alertBox() const { return alertBox_; }
    // Where a row's buttons are, in the list's viewport.
    QRect undoButtonRect(int row) const;
    QRect showButtonRect(int row) const;

    static const QString legacyText;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    void presentAlert();
    void undo(int row);
    void showSavedCopy(int row);

    FileChangesModel& model_;
    ShowFile showFile_;
    FileChangesListModel* rows_;
    FileChangeRowDelegate* delegate_;
    FileChangesListView* list_;
    QLabel* listLegacy_;
    QLabel* emptyLegacy_;
    kit::EmptyState* empty_;
    QStackedLayout* pages_;
    QWidget* listPage_;
    QWidget* emptyPage_;
    FileReviewPresenter* presenter_;
    QMessageBox* alertBox_ = nullptr;
};

} // namespace orrindel
