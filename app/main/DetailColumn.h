#pragma once

#include "app/application/AppModel.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedWidget;

namespace orrindel {

class RecentlyDeletedView;

// The window's third column: the selected secret's pane, the selected Recently Deleted item, or
// a placeholder that says why there is none ("No Secret Selected", "<n> Secrets Selected" with
// a disabled "Edit" where the pane has its own, Recently Deleted's hint).
class DetailColumn : public QWidget {
    Q_OBJECT
  public:
    using Factory = std::function<QWidget*(const SecretSummary&)>;

    DetailColumn(AppModel& model, Factory factory, QWidget* parent = nullptr);
    ~DetailColumn() override;

    // The placeholder's title, empty while a secret, an item or nothing is shown.
    QString placeholderTitle() const { return showsTrashItem_ ? QString() : placeholder_; }
    // The pane of the shown secret, or null.
    QWidget* pane() const { return pane_; }
    // The placeholder's disabled "Edit", or null while no secret placeholder is shown.
    QPushButton* placeholderEdit() const { return placeholderEdit_; }
    // Shows the selected item of this Recently Deleted view (taking its details) while it is
    // chosen.
    void followRecentlyDeleted(RecentlyDeletedView* view);
    // The selected Recently Deleted item's details while they are shown here, else null.
    QWidget* trashItem() const;

  signals:
    // The keyboard was in the secret's pane and what had it went: the pane itself (another
    // secret, a rename, a move) or its editing controls.
    void focusLeft();

  private:
    void refresh();
    bool refreshTrashItem();
    QWidget* placeholderWithEdit(QWidget* content);

    AppModel& model_;
    Factory factory_;
    QStackedWidget* stack_;
    QWidget* pane_ = nullptr;
    QWidget* shown_ = nullptr;
    QString placeholder_;
    std::string paneID_;
    QPointer<QPushButton> placeholderEdit_;
    QPointer<RecentlyDeletedView> trashView_;
    QScrollArea* trashHolder_ = nullptr;
    bool showsTrashItem_ = false;
};

} // namespace orrindel
