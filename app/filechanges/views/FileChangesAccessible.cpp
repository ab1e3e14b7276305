/*
 * Presents the list to assistive tools as a tree of three levels: list, rows, buttons. Qt gets the
 * list's interface through the factory, while rows and buttons come from the list's
 * accessiblePart(), which calls the make functions here and caches the result. The interfaces hold
 * only a guarded list pointer, a row number and a button, and read everything else from the list
 * when asked. Presses and focus requests go back through the list, so they follow its rules.
 */
#include "app/filechanges/views/FileChangesAccessible.h"

#include "app/filechanges/views/FileChangesListModel.h"
#include "kit/OnScreen.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace orrindel {

namespace {

using Button = FileChangesListView::Button;
// The order is the child index of each button within its row. RowAccessible::indexOfChild() spells
// out the same order, so the two must change together.
constexpr std::array<Button, 2> kButtons{Button::undo, Button::show};

// The view gives rectangles in viewport coordinates, while accessibility expects global ones.
// Moving the corner is enough because the size stays the same.
QRect onScreen(const FileChangesListView* list, const QRect& inViewport) {
    return QRect(list->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// On screen: the list shows, and the part of its viewport that its window shows (not clipped
// away by a scroll area around the list) holds some of it.
bool inView(const FileChangesListView* list, const QRect& inViewport) {
    return kit::shownPart(list->viewport()).intersects(inViewport);
}

// The list: its rows are its children, and the focused button is its focus child.
class ListAccessible : public QAccessibleWidget {
  public:
    explicit ListAccessible(FileChangesListView* list)
        : QAccessibleWidget(list, QAccessible::List) {}

    FileChangesListView* list() const { return static_cast<FileChangesListView*>(widget()); }

    // A list without a model has no children. With one, the child index equals the row number,
    // which child() and indexOfChild() rely on.
    int childCount() const override { return list()->model() ? list()->model()->rowCount() : 0; }
    QAccessibleInterface* child(int index) const override {
        return list()->accessiblePart(index, std::nullopt);
    }
    int indexOfChild(const QAccessibleInterface* child) const override;
    // The point arrives in screen coordinates and indexAt() expects viewport ones. Below the last
    // row the index is invalid and there is no child.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (const auto focus = list()->focusedButton())
            return list()->accessiblePart(focus->row, focus->button);
        return nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The focus is on one of the buttons, and only one node has it.
        if (list()->focusedButton())
            state.focused = false;
        return state;
    }
};

// The parts of one row share where they live.
class RowPart : public QAccessibleInterface {
  public:
    RowPart(FileChangesListView* list, int row) : list_(list), row_(row) {}

    // The guarded pointer turns null when the list is destroyed, and a row number can outlive its
    // row: row 4 is invalid once four rows remain. Methods that read the model or geometry check
    // this first.
    bool isValid() const override {
        return list_ && list_->model() && row_ < list_->model()->rowCount();
    }
    // Rows and buttons are painted, not widgets, so there is no object to name. Qt therefore can't
    // find their interfaces by object, and the list keeps their ids instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

  protected:
    // Needs a live list with a model, so callers test isValid() first.
    QModelIndex index() const { return list_->model()->index(row_, 0); }

  public:
    const FileChangesListView* list() const { return list_.data(); }
    int row() const { return row_; }

  protected:
    QPointer<FileChangesListView> list_;
    int row_;
};

class RowAccessible : public RowPart {
  public:
    using RowPart::RowPart;

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    int childCount() const override { return static_cast<int>(kButtons.size()); }
    QAccessibleInterface* child(int index) const override {
        if (!isValid() || index < 0 || index >= childCount())
            return nullptr;
        // Going through the list returns the cached interface, so repeated questions about one
        // button get the same node.
        return list_->accessiblePart(row_, kButtons[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override;
    // Button rectangles are already in screen coordinates, like the point. Over the row's text or
    // the gap between buttons the result is null.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* button = child(i); button && button->rect().contains(x, y))
                return button;
        return nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            // This role adds the change to the path, unlike the display text, so two changes of
            // one file can be told apart by ear.
            return index().data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description:
            return index().data(FileChangesListModel::subtitleRole).toString();
        default:
            return {};
        }
    }
    QRect rect() const override {
        return isValid() ? onScreen(list_, list_->visualRect(index())) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // A row scrolled out of a visible list is off screen but not invisible. A row that no
        // longer exists is both.
        if (!isValid() || !inView(list_, list_->visualRect(index()))) {
            state.invisible = !isValid() || !list_->isVisible();
            state.offscreen = true;
        }
        return state;
    }
};

class ButtonAccessible : public RowPart, public QAccessibleActionInterface {
  public:
    ButtonAccessible(FileChangesListView* list, int row, Button button)
        : RowPart(list, row), button_(button) {}

    // Tools reach the press and focus actions through this cast. The static_cast matters: with two
    // base classes, the action part lies at another address than the object's start, and a void
    // pointer can't be adjusted later.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QAccessibleInterface* parent() const override {
        return isValid() ? list_->accessiblePart(row_, std::nullopt) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name)
            return {};
        return list_->buttonTitle(row_, button_);
    }
    QRect rect() const override {
        return isValid() ? onScreen(list_, list_->buttonRect(row_, button_)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // Returning here protects the lines below, which use the list without checking it.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.disabled = !list_->isButtonEnabled(row_, button_);
        const auto focus = list_->focusedButton();
        // The list reports a focused button only while it has the keyboard focus itself, and
        // ListAccessible then clears its own focused flag, so a single node claims the focus.
        state.focused = focus && focus->row == row_ && focus->button == button_;
        if (!inView(list_, list_->buttonRect(row_, button_))) {
            state.invisible = !list_->isVisible();
            state.offscreen = true;
        }
        return state;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!isValid())
            return;
        // Pressing goes through pressButton(), which ignores a disabled button just as it does for
        // the keyboard.
        if (name == pressAction())
            list_->pressButton(row_, button_);
        else if (name == setFocusAction())
            list_->focusButton(row_, button_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    Button button() const { return button_; }

  private:
    Button button_;
};

// The cast gives null for a null child or a button, and the answer is then -1, as it is for
// another list's row or a row that is gone.
int ListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const RowAccessible*>(child);
    return row && row->list() == list() && row->isValid() ? row->row() : -1;
}

int RowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* button = dynamic_cast<const ButtonAccessible*>(child);
    if (!button || button->list() != list_ || button->row() != row_)
        return -1;
    return button->button() == Button::undo ? 0 : 1;
}

// Qt offers the factory many class names, and null means this one isn't handled here. The name is
// read from the meta object, so renaming the class can't leave a stale string behind.
QAccessibleInterface* listFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(FileChangesListView::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ListAccessible(static_cast<FileChangesListView*>(object));
    return nullptr;
}

} // namespace

void installFileChangesAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(listFactory);
}

// The caller must take care of the new object. accessiblePart() does so by registering it with Qt,
// which destroys it when its id is deleted.
QAccessibleInterface* makeFileChangeRowAccessible(FileChangesListView* list, int row) {
    return new RowAccessible(list, row);
}

QAccessibleInterface* makeFileChangeButtonAccessible(FileChangesListView* list, int row,
                                                     FileChangesListView::Button button) {
    return new ButtonAccessible(list, row, button);
}

} // namespace orrindel
