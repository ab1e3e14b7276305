#pragma once

#include "app/application/AppModel.h"
#include "app/model/TrashRow.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orrindel {

namespace kit {
class EmptyState;
}

class TrashListModel;

// The list column while Recently Deleted is chosen: one row per deletion, newest first, with
// Restore, Delete Now and Empty; the selected row's details (its name, date line and kept
// values) below the list, or in the window's detail column once it takes them. Everything goes
// through the model; the view keeps only its selection and the confirmation it shows.
class RecentlyDeletedView : public QWidget {
    Q_OBJECT
  public:
    explicit RecentlyDeletedView(AppModel& model, QWidget* parent = nullptr);
    ~RecentlyDeletedView() override;

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QPushButton* restoreButton() const { return restore_; }
    QPushButton* deleteNowButton() const { return deleteNow_; }
    QPushButton* emptyButton() const { return empty_; }
    QListView* list() const { return list_; }
    TrashListModel* rows() const { return rows_; }
    // "This list may be out of date: …" above the rows, while the last listing failed.
    QLabel* warningLabel() const { return warning_; }
    // Shown while the keyring holds items no project and name lead to, with the button that
    // moves them into Recently Deleted.
    QWidget* unreadableBar() const { return unreadableBar_; }
    QLabel* unreadableLabel() const { return unreadableText_; }
    QPushButton* moveUnreadableButton() const { return moveUnreadable_; }
    // The empty or problem state shown now, or null while rows are listed.
    kit::EmptyState* emptyState() const { return emptyState_; }
    // The selected row's details: its title and date line, then its kept value or the "Secrets"
    // group of a project. Hidden while no readable row is selected.
    QWidget* details() const { return details_; }
    // Hands the details to another column, which places them; the view stops showing them.
    QWidget* takeDetails();
    // The confirmation up now, or null.
    QMessageBox* confirmation() const { return confirmation_; }

    // The selected row while it is still listed.
    std::optional<TrashRow> selectedRow() const;
    void select(const std::string& id);
    // The row's context menu, owned by the list of rows (whose accessible node holds it while it
    // is open); null on empty space.
    QMenu* contextMenuFor(const QModelIndex& row);
    // Asks before removing the entries for good; `what` names them in the title.
    void requestDelete(const QString& what, std::vector<TrashEntry> entries);
    void requestEmpty();
    // The list's delete command (the Delete key, or the menu bar's Delete… while the list has the
    // focus): asks about the selected row; nothing while paused or with no row selected.
    void deleteSelected();
    // The confirmation of a removal for good: the title, the model's message, the destructive
    // action and "Cancel".
    static QMessageBox* confirmationBox(const AppModel& model, const QString& title,
                                        const QString& action, QWidget* parent);

  signals:
    // The details now show another row, or none.
    void detailsChanged();
    // The last row went while the focus was on the toolbar: nothing here can take it.
    void emptiedWithFocus();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    // After the selected row went, a button that acted on it hands the focus to the rows.
    void refreshToolbar(bool selectedWent = false);
    void refreshUnreadable();
    void refreshDetails();
    void selectionEdited();
    void showSelection();
    void ask(const QString& title, const QString& action, std::function<void(AppModel&)> run);
    QWidget* secretsGroup(const TrashRow& row);

    AppModel& model_;
    TrashListModel* rows_;
    QLabel* title_;
    QLabel* subtitle_;
    QPushButton* restore_;
    QPushButton* deleteNow_;
    QPushButton* empty_;
    QStackedWidget* stack_;
    QWidget* content_;
    QLabel* warning_;
    QWidget* unreadableBar_;
    QLabel* unreadableText_;
    QPushButton* moveUnreadable_;
    QListView* list_;
    QWidget* detailsDivider_ = nullptr;
    QPointer<QWidget> details_;
    QVBoxLayout* detailsLayout_;
    bool detailsTaken_ = false;
    kit::EmptyState* emptyState_ = nullptr;
    QWidget* emptyHolder_ = nullptr;
    QString emptyKey_;
    std::optional<std::string> selection_;
    // What the details show: the row's id and entries.
    std::optional<TrashRow> detailed_;
    bool showing_ = false;
    QPointer<QMessageBox> confirmation_;
};

} // namespace orrindel
