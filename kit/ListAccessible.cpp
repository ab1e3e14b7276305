/*
 * Describes a list view to assistive technology as a list of row items that is also a table of one
 * column. Qt asks listFactory for a ListAccessible, which makes a RowAccessible when a row is
 * first asked for and keeps its id under the row number. A row item reads its text, place and
 * state from the view and model on each call, and sends selection back through the list's table
 * interface. Because rows move, the kept ids are checked when used and sorted out again in
 * modelChange. Extra row actions are child objects of the view, looked up on each call.
 */
#include "kit/ListAccessible.h"

#include "kit/OnScreen.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>

#include <map>
#include <utility>
#include <vector>

namespace orrindel::kit {

namespace {

// The combo box whose popup holds the list, if it is one.
QComboBox* comboOf(const QListView* view) {
    // A combo box's list sits in a popup container whose parent is the combo box, hence two steps
    // up. A list anywhere else gives null.
    QWidget* container = view->parentWidget();
    return container ? qobject_cast<QComboBox*>(container->parentWidget()) : nullptr;
}

// Gives the index in the column the view shows, under the root it shows. A negative row or a list
// without a model gives an invalid index, so callers test the result before using it.
QModelIndex rowIndex(const QListView* view, int row) {
    if (!view->model() || row < 0)
        return {};
    return view->model()->index(row, view->modelColumn(), view->rootIndex());
}

// An action the view's rows offer beside selecting, kept on the view.
class RowAction : public QObject {
  public:
    // The view is the parent, so the action lives as long as the view and rowActionsOf finds it
    // among the view's children.
    RowAction(QListView* view, QString name, std::function<void(int)> act)
        : QObject(view), name(std::move(name)), act(std::move(act)) {}
    const QString name;
    const std::function<void(int)> act;
};

std::vector<RowAction*> rowActionsOf(const QListView* view) {
    std::vector<RowAction*> actions;
    // RowAction has no Q_OBJECT macro, so qobject_cast can't pick it out; dynamic_cast can.
    for (QObject* child : view->children())
        if (auto* action = dynamic_cast<RowAction*>(child))
            actions.push_back(action);
    return actions;
}

// The row that holds the list's keyboard focus: its current row while the list has the focus, when
// the row can take it (a row that can't be selected, such as a section's header, can't). None:
// the list holds it itself.
QModelIndex focusedRow(const QListView* view) {
    const QModelIndex current = view->currentIndex();
    if (!view->hasFocus() || !current.isValid() || !(current.flags() & Qt::ItemIsSelectable))
        return {};
    return current;
}

int rowsOf(const QListView* view) {
    return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

// Whether the row is on screen: its list shows, and some of it lies in the part of the list's
// viewport that its window shows (not scrolled away, not clipped by a scroll area around it).
bool rowShows(const QListView* view, const QModelIndex& index) {
    // A hidden row is ruled out first. The rectangles compared below are both in the viewport's
    // coordinates.
    if (!view->isVisible() || view->isRowHidden(index.row()))
        return false;
    const QRect rect = view->visualRect(index);
    return rect.isValid() && shownPart(view->viewport()).intersects(rect);
}

// The item for one row. It may be held longer than the row or even the view exists, so it watches
// the view through a QPointer and the row through a persistent index, which follows the row as
// others are inserted or removed and turns invalid when the row goes. Methods that read the model
// test isValid() first.
class RowAccessible : public QAccessibleInterface,
                      public QAccessibleTableCellInterface,
                      public QAccessibleActionInterface {
  public:
    RowAccessible(QListView* view, const QModelIndex& index) : view_(view), index_(index) {}

    // The row this item stands for, while the list still shows the model it was made for.
    bool isValid() const override {
        // The model and root are compared too, because a view can be given another model or root
        // while the old index is still valid in its own model.
        return view_ && view_->model() && index_.isValid() && index_.model() == view_->model() &&
               index_.parent() == view_->rootIndex();
    }
    int row() const { return isValid() ? index_.row() : -1; }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result travels as a void pointer, so it must be cast to the exact interface asked
        // for: with several base classes, their addresses within the object differ.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // A row has no QObject, so Qt can't find or drop its item by object; ListAccessible registers
    // and deletes it by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return view_ && view_->window() ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            // The model's accessible text wins, and the displayed text stands in when that is
            // empty.
            const QString name = index_.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect inViewport = view_->visualRect(index_);
        if (!inViewport.isValid())
            return {};
        // visualRect answers in the viewport's coordinates, while accessibility wants the
        // screen's, so the corner is mapped through the viewport and not the view, whose frame
        // would shift it.
        return QRect(view_->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (!rowShows(view_, index_)) {
            // A row scrolled out of a visible list is off screen but not invisible; in a list that
            // isn't showing, it is both.
            state.invisible = !view_->isVisible();
            state.offscreen = true;
        }
        const Qt::ItemFlags flags = index_.flags();
        state.disabled = !view_->isEnabled() || !(flags & Qt::ItemIsEnabled);
        QItemSelectionModel* selection = view_->selectionModel();
        state.selected = selection && selection->isSelected(index_);
        state.focused = focusedRow(view_) == index_;
        // A model without check states returns no value, which reads as 0, unchecked. A partly
        // checked row reads as 1 and isn't reported as checked, which is 2.
        if (index_.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            state.checked = true;
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        return state;
    }

    // As a table cell: one column, no headers.
    bool isSelected() const override {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Its action selects the row, or takes it out of a selection of several, as a click does.
    QStringList actionNames() const override {
        // The toggle action comes first, then the view's own actions in the order of its children.
        QStringList names{toggleAction()};
        if (isValid())
            for (const RowAction* action : rowActionsOf(view_))
                names << action->name;
        return names;
    }
    // Any name but the toggle's is looked up among the view's row actions, and an unknown one does
    // nothing. The action gets the row's number at the time of the call, which may differ from the
    // one it had when the item was made.
    void doAction(const QString& name) override {
        if (!isValid())
            return;
        if (name != toggleAction()) {
            for (const RowAction* action : rowActionsOf(view_))
                if (action->name == name)
                    action->act(index_.row());
            return;
        }
        QAccessibleInterface* list = parent();
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        if (!table)
            return;
        // In a combo box's popup, acting on a row means choosing it: the combo box takes the row
        // as its current one and the popup closes, with no toggling.
        if (QComboBox* combo = comboOf(view_)) {
            combo->setCurrentIndex(index_.row());
            combo->hidePopup();
            return;
        }
        // Going through the table keeps the selection mode's rules in one place. For instance,
        // acting on the one selected row of a single selection leaves it selected, as unselectRow
        // refuses.
        if (isSelected())
            table->unselectRow(index_.row());
        else
            table->selectRow(index_.row());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<QListView> view_;
    QPersistentModelIndex index_;
};

// The item for the list itself. It owns the row numbering that the row items and the table methods
// share, so a cell and a child of the same row are the same item.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit ListAccessible(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ListAccessible() override { forgetRows(); }

    QListView* view() const { return static_cast<QListView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* parent() const override {
        // A combo box's popup list belongs to the combo box, not to the popup's frame.
        if (QComboBox* combo = comboOf(view()))
            return QAccessible::queryAccessibleInterface(combo);
        return QAccessibleWidget::parent();
    }

    // A row's menu, while it is open: a popup window is no child of the application, so the
    // list holds it after its rows, as a menu button holds its open menu.
    QMenu* openMenu() const {
        // A menu is found only if it was made as a direct child of the view; the first visible one
        // counts.
        for (QObject* child : view()->children())
            if (auto* menu = qobject_cast<QMenu*>(child); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

    // With three rows and an open menu there are four children: rows 0 to 2 and the menu at 3.
    // child() and indexOfChild() must number them the same way.
    int childCount() const override { return rowsOf(view()) + (openMenu() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        if (QMenu* menu = openMenu(); menu && index == rowsOf(view()))
            return QAccessible::queryAccessibleInterface(menu);
        const QModelIndex found = rowIndex(view(), index);
        if (!found.isValid())
            return nullptr;
        // A kept item is used only while it still stands for this row. If the item made for row 2
        // now answers 3 because a row was inserted above it, asking for row 2 deletes it and makes
        // a new one.
        if (auto known = rows_.find(index); known != rows_.end()) {
            auto* row =
                static_cast<RowAccessible*>(QAccessible::accessibleInterface(known->second));
            if (row && row->row() == index)
                return row;
            if (row)
                QAccessible::deleteAccessibleInterface(known->second);
            rows_.erase(known);
        }
        auto* made = new RowAccessible(view(), found);
        // Registering hands the item to Qt, which holds it until deleteAccessibleInterface. The
        // map therefore keeps ids, which can be looked up again, and not pointers.
        rows_[index] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (QMenu* menu = openMenu(); menu && child && child->object() == menu)
            return rowsOf(view());
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        // Turns away an item that belongs to another list, whose row number would mean nothing
        // here. An item whose row is gone answers -1 by itself.
        if (!row || row->parent() != this)
            return -1;
        return row->row();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates, and indexAt wants the viewport's.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex focused = focusedRow(view());
        // Null when no row has the focus, which leaves it with the list, as state() reports.
        return focused.isValid() ? child(focused.row()) : nullptr;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // A row that holds the focus has it alone.
        if (state.focused && focusedRow(view()).isValid())
            state.focused = false;
        return state;
    }

    // The table of one column.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return column == 0 ? child(row) : nullptr;
    }
    int selectedCellCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            if (QAccessibleInterface* cell = child(row))
                cells.append(cell);
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return 1; }
    int rowCount() const override { return rowsOf(view()); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        // Selecting whole rows selects an index in each column, so only the shown column counts:
        // two rows selected in a model of three columns give six indexes but two rows here. The
        // selection keeps no row order, hence the sort.
        if (QItemSelectionModel* selection = view()->selectionModel())
            for (const QModelIndex& index : selection->selectedIndexes())
                if (index.parent() == view()->rootIndex() &&
                    index.column() == view()->modelColumn())
                    rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        QItemSelectionModel* selection = view()->selectionModel();
        const QModelIndex index = rowIndex(view(), row);
        return selection && index.isValid() && selection->isSelected(index);
    }
    bool selectRow(int row) override {
        QItemSelectionModel* selection = view()->selectionModel();
        const QModelIndex index = rowIndex(view(), row);
        if (!selection || !index.isValid() ||
            view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // The selection model doesn't know the view's mode, and Select adds to what is selected,
        // so a single selection has to be emptied first. In the multiple modes the row joins the
        // others.
        if (view()->selectionMode() == QAbstractItemView::SingleSelection)
            view()->clearSelection();
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    // Returns false when it leaves the selection alone: with no selection model, no such row, or a
    // single selection that holds its one row.
    bool unselectRow(int row) override {
        QItemSelectionModel* selection = view()->selectionModel();
        const QModelIndex index = rowIndex(view(), row);
        if (!selection || !index.isValid())
            return false;
        // A single selection can't be emptied by the user.
        if (view()->selectionMode() == QAbstractItemView::SingleSelection &&
            selectedRowCount() == 1)
            return false;
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset) {
            // A reset invalidates the persistent indexes, so no item can be matched to a row
            // again.
            forgetRows();
            return;
        }
        // Rows keep their items where the model moved them; items of removed rows go.
        std::map<int, QAccessible::Id> kept;
        // Files each item under the row its persistent index gives now. With items for rows 0, 1
        // and 2 and row 1 removed, the first stays at 0, the second answers -1 and is deleted, and
        // the third moves to 1.
        for (const auto& [row, id] : rows_) {
            auto* item = static_cast<RowAccessible*>(QAccessible::accessibleInterface(id));
            // Two items can stand for one row when child() made a new one before this ran; the
            // first met is kept and the other deleted.
            if (item && item->row() >= 0 && !kept.count(item->row()))
                kept[item->row()] = id;
            else if (item)
                QAccessible::deleteAccessibleInterface(id);
        }
        rows_ = std::move(kept);
    }

  private:
    void forgetRows() {
        // Nothing else deletes these items, as they have no QObject whose end would tell Qt to
        // drop them. The destructor and a model reset both come through here.
        for (const auto& [row, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
        rows_.clear();
    }

    // The rows' items, made when first asked for and kept while they stand for their row, so a
    // screen reader finds the same item again.
    mutable std::map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* listFactory(const QString& className, QObject* object) {
    // Qt asks with the object's own class name and then those of its base classes, so a subclass
    // of QListView gets here as well. Null lets Qt go on to other factories.
    if (className != QLatin1String("QListView") || !object || !object->isWidgetType())
        return nullptr;
    if (auto* view = qobject_cast<QListView*>(object))
        return new ListAccessible(view);
    return nullptr;
}

} // namespace

// Call this before anything asks for a list's accessible item: Qt keeps the item it made first, so
// a list asked about earlier would stay with the standard one.
void installListAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(listFactory);
}

void offerRowAction(QListView* view, const QString& name, std::function<void(int row)> act) {
    // The view owns the new object, so the pointer isn't kept. Give each action of a view its own
    // name: doAction finds actions by name and runs every one that matches.
    new RowAction(view, name, std::move(act));
}

} // namespace orrindel::kit
