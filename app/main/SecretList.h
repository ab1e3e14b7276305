#pragma once

#include "app/model/AppModel.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orrindel {

namespace kit {
class EmptyState;
}

class SecretListModel;

// The window's middle column: the title and count of what is listed, the sort menu and "Add
// Secret", the visible secrets, and an empty state when nothing is listed. Selection, copying
// and deleting go through the model.
class SecretList : public QWidget {
    Q_OBJECT
  public:
    explicit SecretList(AppModel& model, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QListView* list() const { return list_; }
    SecretListModel* rows() const { return rows_; }
    QToolButton* sortButton() const { return sort_; }
    QPushButton* addSecretButton() const { return addSecret_; }
    // The empty state shown now, or null while secrets are listed.
    kit::EmptyState* emptyState() const;

    // Puts the selected secrets' names on the clipboard, one a line, in list order.
    void copySelectedNames();
    // Asks to delete the selected secrets.
    void deleteSelected();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refreshRows();
    void refreshTexts();
    void showSelection();
    void selectionEdited();
    void copyName(const SecretSummary& summary);
    void buildSortMenu();
    void updateEmptyState();
    bool blocked() const;

    AppModel& model_;
    SecretListModel* rows_;
    QLabel* title_;
    QLabel* subtitle_;
    QToolButton* sort_;
    QPushButton* addSecret_;
    QStackedWidget* stack_;
    QListView* list_;
    kit::EmptyState* empty_ = nullptr;
    QString emptyKey_;
    bool showing_ = false;
};

} // namespace orrindel
