#pragma once

#include "app/application/AppModel.h"
#include "app/main/SecretRowMenu.h"
#include "kit/ElidedLabel.h"

#include <QWidget>

class QLabel;
class QMenu;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orrindel {

namespace kit {
class EmptyState;
} // namespace kit

class ListHeader;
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
    // The tag strip, shown above one project's secrets when they carry tags.
    ListHeader* header() const { return header_; }
    // The empty state shown now, or null while secrets are listed.
    kit::EmptyState* emptyState() const;

    // Puts the selected secrets' names on the clipboard, one a line, in list order: Ctrl+C in the
    // list and the menu bar's Copy. Nothing while canCopySelection() says no.
    void copySelectedNames();
    // True while the selected names can be copied: some are selected and the editor holds no
    // unsaved input. Paused changes don't hold copying back.
    bool canCopySelection() const;
    // Selects every listed row, as Ctrl+A in the list does: the menu bar's Select All.
    void selectAllRows();
    // Asks to delete the selected secrets.
    void deleteSelected();
    // True while the selection can be deleted (the menu bar's delete item follows it).
    bool canDeleteSelection() const;
    // Asks to delete these secrets: the delete confirmation takes over.
    void requestDelete(std::vector<SecretSummary> secrets);
    // Down in the search field: the keyboard moves into the list and its first row becomes the
    // selection. False when no row is listed.
    bool enterFromSearch();
    // Takes the keyboard back after what had it went away: the list, its current row the
    // selected one; with no rows listed, "Add Secret".
    void takeFocus();

    // The context menu for the rows' ids: the whole selection when the row is in it, else the
    // row alone. Null on empty space. Owned by the list of rows, whose accessible node holds it
    // while it is open.
    QMenu* contextMenuFor(const QModelIndex& row);
    // How "Move to" moves secrets; until one is given, the submenu is unavailable.
    void setMoveRequest(SecretRowMenu::MoveRequest move) { move_ = std::move(move); }

  signals:
    // What canDeleteSelection() answers may have changed.
    void deletableChanged();
    // What canCopySelection() answers may have changed.
    void copyableChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void refreshRows();
    void refreshTexts();
    void showSelection();
    void keepCurrentPlace(const std::vector<std::string>& before, std::size_t current);
    void selectInPlaceOfDeleted();
    void showRestored(const std::vector<std::string>& ids);
    void followCommands();
    bool focusRows();
    void selectionEdited();
    void copyName(const SecretSummary& summary);
    void fillSortMenu();
    void updateSymbols();
    void updateEmptyState();
    bool blocked() const;
    // canCopySelection() and canDeleteSelection(), given whether listed secrets are selected.
    bool canCopy(bool selected) const;
    bool canDelete(bool selected) const;

    AppModel& model_;
    SecretListModel* rows_;
    kit::ElidedLabel* title_;
    QLabel* subtitle_;
    QToolButton* sort_;
    QPushButton* addSecret_;
    ListHeader* header_;
    QWidget* headerDivider_;
    QStackedWidget* stack_;
    QListView* list_;
    kit::EmptyState* empty_ = nullptr;
    QWidget* emptyHolder_ = nullptr;
    QString emptyKey_;
    bool showing_ = false;
    bool deletable_ = false;
    bool copyable_ = false;
    SecretRowMenu::MoveRequest move_;
};

} // namespace orrindel
