/*
 * Puts the keyboard focus on a button within a row instead of on the row. The remembered position
 * is shared: Tab, arrow keys and accessibility requests all end in moveFocus(), which stores it,
 * scrolls, repaints and announces it. The delegate asks for it when painting and supplies the
 * button rectangles. Interfaces for rows and buttons are made on demand, cached by position and
 * dropped before rows change.
 */
#include "app/filechanges/views/FileChangesListView.h"

#include "app/filechanges/views/FileChangeRowDelegate.h"
#include "app/filechanges/views/FileChangesAccessible.h"
#include "app/filechanges/views/FileChangesListModel.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace orrindel {

FileChangesListView::FileChangesListView(std::function<bool()> undoEnabled, QWidget* parent)
    : kit::ListView(parent), undoEnabled_(std::move(undoEnabled)) {
    // Installed before the list can be asked for its interface, so Qt finds the factory that knows
    // its rows.
    installFileChangesAccessibility();
    setFocusPolicy(Qt::StrongFocus);
}

// Registered interfaces belong to Qt's registry and wouldn't go with the list, so they are deleted
// here.
FileChangesListView::~FileChangesListView() {
    forgetAccessibleParts();
}

// The position is kept while the focus is elsewhere, so it can be restored, but it is reported
// only while the list has the focus. The row test covers a model that has shrunk since.
std::optional<FileChangesListView::Focus> FileChangesListView::focusedButton() const {
    if (!hasFocus() || !focus_ || focus_->row >= model()->rowCount())
        return std::nullopt;
    return focus_;
}

// Undo has one answer for all rows, while showing depends on the row's saved copy. A row out of
// range is disabled, which lets pressButton() rely on this test alone.
bool FileChangesListView::isButtonEnabled(int row, Button button) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return false;
    if (button == Button::undo)
        return !undoEnabled_ || undoEnabled_();
    return model()->index(row, 0).data(FileChangesListModel::hasSavedCopyRole).toBool();
}

QString FileChangesListView::buttonTitle(int row, Button button) const {
    if (button == Button::show)
        return FileChangeRowDelegate::showTitle;
    return model()->index(row, 0).data(FileChangesListModel::actionTitleRole).toString();
}

// The result is in viewport coordinates. It is empty with another delegate or for a row out of
// range.
QRect FileChangesListView::buttonRect(int row, Button button) const {
    auto* delegate = qobject_cast<FileChangeRowDelegate*>(itemDelegate());
    if (!delegate || !model() || row < 0 || row >= model()->rowCount())
        return {};
    const QModelIndex index = model()->index(row, 0);
    const QStyleOptionViewItem option = rowOption(index);
    return button == Button::undo ? delegate->undoRect(option, index)
                                  : delegate->showRect(option, index);
}

FileChangeRowDelegate::Shown FileChangesListView::shownTexts(int row) const {
    auto* delegate = qobject_cast<FileChangeRowDelegate*>(itemDelegate());
    if (!delegate || !model() || row < 0 || row >= model()->rowCount())
        return {};
    const QModelIndex index = model()->index(row, 0);
    return delegate->shown(rowOption(index), index);
}

// Starts from the view's own option for font, palette and widget. The rectangle must be added,
// because the delegate derives its whole layout from it.
QStyleOptionViewItem FileChangesListView::rowOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

void FileChangesListView::focusButton(int row, Button button) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // Stored before setFocus(), because focusInEvent() keeps a valid remembered position for this
    // reason. Otherwise it would go to the first enabled button.
    focus_ = Focus{row, button};
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Still needed when the list already had the focus, or when its window isn't active and no
    // focus event comes yet.
    moveFocus(*focus_);
}

void FileChangesListView::pressButton(int row, Button button) {
    if (!isButtonEnabled(row, button))
        return;
    if (button == Button::undo)
        emit undoPressed(row);
    else
        emit showPressed(row);
}

// Lists the enabled buttons in Tab order: row by row, undo before show. With undo off and saved
// copies for rows 0 and 2 only, the stops are show in row 0 and show in row 2.
std::vector<FileChangesListView::Focus> FileChangesListView::stops() const {
    std::vector<Focus> found;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        for (Button button : {Button::undo, Button::show})
            if (isButtonEnabled(row, button))
                found.push_back({row, button});
    return found;
}

// Callers must pass an existing row, since nothing is checked here. Scrolling comes before the
// announcement, so a tool that asks where the button is gets its final place.
void FileChangesListView::moveFocus(const Focus& focus) {
    focus_ = focus;
    scrollTo(model()->index(focus.row, 0));
    viewport()->update();
    // Without an active assistive tool no interface is made just to announce a move.
    if (QAccessible::isActive())
        if (QAccessibleInterface* button = accessiblePart(focus.row, focus.button)) {
            QAccessibleEvent event(button, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
}

void FileChangesListView::moveRow(int row) {
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0)
        return;
    // Clamping lets callers overshoot: with ten rows, moving from row 7 by a page of 5 asks for 12
    // and lands on 9.
    row = std::clamp(row, 0, rows - 1);
    Button button = focus_ ? focus_->button : Button::undo;
    // The same button of the other row, or its other button when that one is off.
    if (!isButtonEnabled(row, button) &&
        isButtonEnabled(row, button == Button::undo ? Button::show : Button::undo))
        button = button == Button::undo ? Button::show : Button::undo;
    moveFocus({row, button});
}

void FileChangesListView::focusInEvent(QFocusEvent* event) {
    // The list's own current-row handling is left out: the focus is on a button, not a row.
    QAbstractScrollArea::focusInEvent(event);
    const auto all = stops();
    // Only the row is tested, so a remembered button that has since been disabled still regains
    // the focus.
    const bool valid = focus_ && model() && focus_->row < model()->rowCount();
    if (event->reason() == Qt::TabFocusReason && !all.empty())
        moveFocus(all.front());
    else if (event->reason() == Qt::BacktabFocusReason && !all.empty())
        moveFocus(all.back());
    else if (valid)
        moveFocus(*focus_);
    else if (!all.empty())
        moveFocus(all.front());
    viewport()->update();
}

// The repaint removes the focus frame. The remembered position stays for the next time the list
// gets the focus.
void FileChangesListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Steps through stops() and stays in the list while there is a next one. A focused button that has
// been disabled isn't among the stops, so Tab then leaves the list.
bool FileChangesListView::focusNextPrevChild(bool next) {
    if (hasFocus() && focus_) {
        const auto all = stops();
        const auto at = std::find(all.begin(), all.end(), *focus_);
        if (at != all.end()) {
            if (next && at + 1 != all.end()) {
                moveFocus(*(at + 1));
                return true;
            }
            if (!next && at != all.begin()) {
                moveFocus(*(at - 1));
                return true;
            }
        }
    }
    // Past the last button (or before the first) the focus leaves the list.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void FileChangesListView::keyPressEvent(QKeyEvent* event) {
    const int rows = model() ? model()->rowCount() : 0;
    const int row = focus_ ? focus_->row : 0;
    // Whole rows that fit in the viewport, judged by the first row's height: 300 / 62 gives 4. The
    // inner limit avoids dividing by zero or by the -1 of an empty list, and the outer one moves
    // at least one row.
    const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focus_)
            pressButton(focus_->row, focus_->button);
        break;
    case Qt::Key_Up:
        moveRow(row - 1);
        break;
    case Qt::Key_Down:
        moveRow(row + 1);
        break;
    case Qt::Key_PageUp:
        moveRow(row - page);
        break;
    case Qt::Key_PageDown:
        moveRow(row + page);
        break;
    case Qt::Key_Home:
        moveRow(0);
        break;
    case Qt::Key_End:
        moveRow(rows - 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Left means undo and right means show, matching their places on screen. If that button is
        // disabled the focus stays, but the key is still consumed.
        const Button other = event->key() == Qt::Key_Left ? Button::undo : Button::show;
        if (focus_ && isButtonEnabled(focus_->row, other))
            moveFocus({focus_->row, other});
        break;
    }
    default:
        // Returns without reaching accept() below, so the base class decides whether the key
        // counts as handled.
        kit::ListView::keyPressEvent(event);
        return;
    }
    event->accept();
}

QAccessibleInterface* FileChangesListView::accessiblePart(int row, std::optional<Button> part) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return nullptr;
    // A row itself is cached under -1 in place of a button: row 3 has the key {3, -1}.
    const std::pair<int, int> key{row, part ? static_cast<int>(*part) : -1};
    if (auto found = accessibleParts_.find(key); found != accessibleParts_.end())
        return QAccessible::accessibleInterface(found->second);
    QAccessibleInterface* made = part ? makeFileChangeButtonAccessible(this, row, *part)
                                      : makeFileChangeRowAccessible(this, row);
    // Registering hands the interface to Qt, and the id kept here is what finds and deletes it
    // later.
    accessibleParts_[key] = QAccessible::registerAccessibleInterface(made);
    // When the rows change, the parts made for the old ones go with them.
    using M = QAbstractItemModel;
    // A member function pointer is required, because unique connections don't work with lambdas.
    // Uniqueness matters as these lines run for each part made. Plain data changes need no
    // connection, since the parts read the model when asked.
    const auto forget = &FileChangesListView::forgetAccessibleParts;
    connect(model(), &M::modelAboutToBeReset, this, forget, Qt::UniqueConnection);
    connect(model(), &M::layoutAboutToBeChanged, this, forget, Qt::UniqueConnection);
    connect(model(), &M::rowsAboutToBeInserted, this, forget, Qt::UniqueConnection);
    connect(model(), &M::rowsAboutToBeRemoved, this, forget, Qt::UniqueConnection);
    return made;
}

// Deleting an id destroys its interface, so pointers returned earlier by accessiblePart() must not
// be kept across a change of rows.
void FileChangesListView::forgetAccessibleParts() {
    for (const auto& [key, id] : accessibleParts_)
        QAccessible::deleteAccessibleInterface(id);
    accessibleParts_.clear();
}

} // namespace orrindel
