/*
 * Shows the model's deleted items as a list with a toolbar, details of the selected row and a bar
 * for items that can't be read. The selection is kept in selection_ as a row's id, which outlasts
 * a rebuild of the rows; the list, the toolbar and the details are all derived from it. Model
 * signals run refresh(), which rebuilds the rows, settles the selection and then updates the rest,
 * while the user's choices come in through selectionEdited(). Permanent deletion passes through
 * ask(), which runs the work once its dialog has gone. The details can be handed to another column
 * by takeDetails() and are still filled from here.
 */
#include "app/main/RecentlyDeletedView.h"

#include "app/common/WindowPresentations.h"
#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/CenteredHolder.h"
#include "app/main/RowInPlace.h"
#include "app/main/RowMenuRequest.h"
#include "app/main/TrashListModel.h"
#include "app/main/TrashRowDelegate.h"
#include "app/main/TrashTexts.h"
#include "app/main/TrashValue.h"
#include "app/model/ShownText.h"
#include "app/onboarding/OnboardingModel.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/Divider.h"
#include "kit/ElidedLabel.h"
#include "kit/EmptyState.h"
#include "kit/ListAccessible.h"
#include "kit/ListView.h"
#include "kit/PlainToolButton.h"
#include "kit/TextTone.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orrindel {

namespace {

using Role = kit::CorvoButtonStyle::Role;

QFrame* divider() {
    auto* line = new kit::Divider;
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The widgets are created without a parent and get one when the layouts below place them. The
// stack has one page at first, the list with its warning and details; refresh() adds a second page
// when there is nothing to list.
RecentlyDeletedView::RecentlyDeletedView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new TrashListModel(model, this)),
      title_(new QLabel(QStringLiteral("Recently Deleted"))), subtitle_(new QLabel),
      restore_(kit::CorvoButtonStyle::make(QStringLiteral("Restore"), Role::tertiary)),
      deleteNow_(kit::CorvoButtonStyle::make(QStringLiteral("Delete Now"), Role::destructivePlain)),
      empty_(kit::CorvoButtonStyle::make(QStringLiteral("Empty"), Role::destructivePlain)),
      stack_(new QStackedWidget), content_(new QWidget), warning_(new QLabel),
      unreadableBar_(new QWidget), unreadableText_(new QLabel),
      moveUnreadable_(
          kit::CorvoButtonStyle::make(QStringLiteral("Move to Recently Deleted"), Role::tertiary)),
      list_(new kit::ListView), details_(new QWidget), detailsLayout_(new QVBoxLayout(details_)) {
    kit::installListAccessibility();
    setMinimumWidth(280);
    kit::setTextStyle(title_, kit::TextStyle::title, QFont::Bold);
    kit::setTone(subtitle_, kit::Tone::secondary);
    restore_->setToolTip(QStringLiteral("Restore the selected item"));
    deleteNow_->setToolTip(QStringLiteral("Remove the selected item permanently"));
    // An auto-default button inside a dialog can be set off by Return from another field, which
    // must not restore or remove anything.
    for (QPushButton* button : {restore_, deleteNow_, empty_})
        button->setAutoDefault(false);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    // The toolbar under the title, so a narrow column keeps both readable.
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(0, 6, 0, 0);
    tools->setSpacing(4);
    tools->addWidget(restore_);
    tools->addWidget(deleteNow_);
    tools->addWidget(empty_);
    tools->addStretch(1);
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(16, 10, 10, 8);
    bar->setSpacing(0);
    bar->addLayout(heading);
    bar->addLayout(tools);

    // The warning carries a message from the model. As plain text, characters such as "<" in it
    // are shown and not read as markup.
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);
    warning_->setContentsMargins(16, 4, 16, 4);
    kit::setTone(warning_, kit::Tone::secondary);

    unreadableText_->setTextFormat(Qt::PlainText);
    unreadableText_->setWordWrap(true);
    kit::setTone(unreadableText_, kit::Tone::secondary);
    moveUnreadable_->setAutoDefault(false);
    auto* unreadableLayout = new QVBoxLayout(unreadableBar_);
    unreadableLayout->setContentsMargins(16, 8, 16, 8);
    unreadableLayout->setSpacing(4);
    unreadableLayout->addWidget(unreadableText_);
    unreadableLayout->addWidget(moveUnreadable_, 0, Qt::AlignLeft);

    // Setting the model creates the list's selection model, so this has to come before the
    // connection to selectionModel() below.
    list_->setModel(rows_);
    list_->setItemDelegate(new TrashRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(QStringLiteral("Recently Deleted"));
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionEdited(); });
    // A reset empties the list's selection without a selectionChanged signal. selection_ still
    // holds the id, and the row is selected again from it.
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { showSelection(); });

    detailsLayout_->setContentsMargins(16, 10, 16, 12);
    detailsLayout_->setSpacing(8);

    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(warning_);
    contentLayout->addWidget(list_, 1);
    detailsDivider_ = divider();
    contentLayout->addWidget(detailsDivider_);
    contentLayout->addWidget(details_);
    stack_->addWidget(content_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(divider());
    // Outside the stack, so the bar stays in view when the empty page has replaced the list.
    layout->addWidget(unreadableBar_);
    layout->addWidget(stack_, 1);

    // Restoring starts at once, while deleting asks first through requestDelete().
    connect(restore_, &QPushButton::clicked, this, [this] {
        if (auto row = selectedRow())
            model_.deletionArea().restoreTrashEntries(row->entries);
    });
    connect(deleteNow_, &QPushButton::clicked, this, [this] {
        if (auto row = selectedRow())
            requestDelete(QString::fromStdString(row->title()), row->entries);
    });
    connect(empty_, &QPushButton::clicked, this, &RecentlyDeletedView::requestEmpty);
    connect(moveUnreadable_, &QPushButton::clicked, this, [this] {
        model_.deletionArea().moveUnreadableToRecentlyDeleted(model_.library().unreadableItems());
    });
    const LibraryModel& library = model_.library();
    for (auto signal :
         {&LibraryModel::trashEntriesChanged, &LibraryModel::trashListingProblemChanged,
          &LibraryModel::lastLoadResultChanged})
        connect(&library, signal, this, &RecentlyDeletedView::refresh);
    // This signal touches the bar alone, so the rows and details are left as they are.
    connect(&library, &LibraryModel::unreadableItemsChanged, this,
            &RecentlyDeletedView::refreshUnreadable);
    connect(&model_.deletionArea(), &DeletionModel::trashRowsChanged, this,
            &RecentlyDeletedView::refresh);
    connect(&model_.onboardingArea(), &OnboardingModel::setupStateChanged, this,
            [this] { refresh(); });
    // Brings every part to the model's present state; the signals connected above report just what
    // changes from here on.
    refresh();
}

RecentlyDeletedView::~RecentlyDeletedView() {
    delete confirmation_.data();
    // Taken details live in another column but belong to this view.
    if (detailsTaken_)
        delete details_.data();
}

// The caller has to place the returned widget, which has no parent at this point. This view goes
// on filling it in refreshDetails(), and because detailsTaken_ is set the divider stays hidden and
// the destructor deletes the widget.
QWidget* RecentlyDeletedView::takeDetails() {
    detailsTaken_ = true;
    detailsDivider_->hide();
    details_->setParent(nullptr);
    return details_;
}

// Looks the id up afresh on each call, so a row that has gone gives nullopt. The result is a copy,
// which callers can go on using when an action rebuilds the rows under them.
std::optional<TrashRow> RecentlyDeletedView::selectedRow() const {
    if (!selection_)
        return std::nullopt;
    const int row = rows_->rowOf(*selection_);
    if (row < 0)
        return std::nullopt;
    return rows_->rows()[static_cast<std::size_t>(row)];
}

// The id isn't checked against the rows. If it has no row yet, nothing is shown as selected, but
// the id is kept and a later refresh() that brings the row in selects it.
void RecentlyDeletedView::select(const std::string& id) {
    selection_ = id;
    showSelection();
    // Called by hand, because showSelection() silences selectionEdited(), which would otherwise
    // update both.
    refreshToolbar();
    refreshDetails();
}

void RecentlyDeletedView::refresh() {
    // The old ids and the selected row's number are taken before the rebuild, since the old order
    // can't be recovered afterwards.
    std::vector<std::string> before;
    for (const TrashRow& row : rows_->rows())
        before.push_back(row.id);
    const int selected = selection_ ? rows_->rowOf(*selection_) : -1;
    rows_->refresh();
    // As the secret list does after a delete, the row that takes the place of a selected one that
    // went (restored, deleted for good) is the selection.
    const bool selectedWent = selected >= 0 && rows_->rowOf(*selection_) < 0;
    if (selectedWent) {
        // Say the rows were a, b, c with b selected: before holds those three ids and selected is
        // 1. Once b is gone, rowOf("b") is negative and selectedWent is true, so the old order and
        // the position 1 are used to find a row among those left. A negative answer means there is
        // none, and the selection is dropped.
        const int row = rowInPlace(before, static_cast<std::size_t>(selected),
                                   [this](const std::string& id) { return rows_->rowOf(id); });
        if (row >= 0)
            selection_ = rows_->rows()[static_cast<std::size_t>(row)].id;
        else
            selection_.reset();
    }
    showSelection();
    const auto& rows = model_.deletionArea().trashRows();
    const auto& problem = model_.library().trashListingProblem();
    subtitle_->setText(TrashTexts::itemCount(rows.size()));
    warning_->setVisible(problem.has_value());
    if (problem)
        warning_->setText(QStringLiteral("This list may be out of date: ") +
                          QString::fromStdString(*problem));

    // Names the empty page that is needed: no text while there are rows, "empty" for an empty
    // list, or "problem" with its message. The page is rebuilt only when this differs from the key
    // of the last refresh, so repeated signals leave it alone, while a new message replaces it.
    QString key;
    if (rows.empty())
        key = problem ? QStringLiteral("problem\n") + QString::fromStdString(*problem)
                      : QStringLiteral("empty");
    if (key != emptyKey_) {
        emptyKey_ = key;
        if (emptyHolder_) {
            // The stack merely lets go of a page it is told to remove, so the holder has to be
            // deleted too. emptyState_ points to the widget inside the holder and is cleared with
            // it.
            stack_->removeWidget(emptyHolder_);
            emptyHolder_->deleteLater();
            emptyHolder_ = nullptr;
            emptyState_ = nullptr;
        }
        if (!key.isEmpty()) {
            emptyState_ =
                problem ? new kit::EmptyState(QStringLiteral("Recently Deleted Couldn't Be Read"),
                                              QStringLiteral("exclamationmark.triangle.fill"),
                                              QString::fromStdString(*problem))
                        : new kit::EmptyState(QStringLiteral("Recently Deleted Is Empty"),
                                              QStringLiteral("trash"),
                                              QStringLiteral("Deleted and replaced secrets are "
                                                             "kept here until you remove them."));
            emptyHolder_ = centeredHolder(emptyState_);
            stack_->addWidget(emptyHolder_);
        }
    }
    stack_->setCurrentWidget(emptyHolder_ ? emptyHolder_ : content_);
    // Runs after the right page has been put in front, because it asks whether the list is visible
    // when it decides where the focus goes.
    refreshToolbar(selectedWent);
    refreshUnreadable();
    refreshDetails();
}

// Splits the unreadable items into those that can be moved and the rest. With 5 items of which 3
// can be moved, the text is made from 3 and 2 and the button shows. With none movable, the bar
// stays but its button is hidden; while changes are paused, the button shows but is disabled.
void RecentlyDeletedView::refreshUnreadable() {
    const auto& items = model_.library().unreadableItems();
    const auto movable = static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), canBeMovedToRecentlyDeleted));
    unreadableBar_->setVisible(!items.empty());
    unreadableText_->setText(TrashTexts::unreadableItems(movable, items.size() - movable));
    moveUnreadable_->setVisible(movable > 0);
    moveUnreadable_->setEnabled(movable > 0 && !model_.changesArePaused());
}

// selectedWent says that this refresh found the selected row gone, which matters for a focused
// button that acts on the selected row.
void RecentlyDeletedView::refreshToolbar(bool selectedWent) {
    const bool paused = model_.changesArePaused();
    const auto row = selectedRow();
    // Read before the buttons change, because Qt moves the focus off a widget that gets disabled
    // and it would then be too late to tell.
    QWidget* focused = QApplication::focusWidget();
    const bool toolbarFocused = focused == restore_ || focused == deleteNow_ || focused == empty_;
    // The next row is selected by now and may have enabled the button again. If the button kept
    // the focus, a second press of the key would act on that next row. Empty is left out, as it
    // doesn't act on a selected row.
    const bool actedOnTheRowThatWent =
        selectedWent && (focused == restore_ || focused == deleteNow_);
    // Restoring needs at least one entry that can be read; deleting works for a row with none.
    restore_->setEnabled(row && row->hasReadableEntry() && !paused);
    deleteNow_->setEnabled(row.has_value() && !paused);
    // Depends on the entries in the model and not on the selection.
    empty_->setEnabled(!model_.library().trashEntries().empty() && !paused);
    // A button that acted on the row it can no longer see hands the focus on: to the rows left,
    // or, with none left, away from this column.
    if (!toolbarFocused || (focused->isEnabled() && !actedOnTheRowThatWent))
        return;
    // A list that has rows but isn't on screen can't take the focus either, so that case also
    // emits the signal.
    if (rows_->rowCount() > 0 && list_->isVisible())
        list_->setFocus(Qt::OtherFocusReason);
    else
        emit emptiedWithFocus();
}

// Puts selection_ into the list. With showing_ set, selectionEdited() ignores the changes made
// here; without it, clearing the list for an id that has no row would wipe selection_ as well.
void RecentlyDeletedView::showSelection() {
    showing_ = true;
    const int row = selection_ ? rows_->rowOf(*selection_) : -1;
    if (row < 0)
        list_->selectionModel()->clearSelection();
    else
        list_->selectionModel()->setCurrentIndex(rows_->index(row),
                                                 QItemSelectionModel::ClearAndSelect);
    showing_ = false;
}

// Takes the user's choice from the list into selection_. An empty selection resets it, which
// disables the two row buttons and hides the details.
void RecentlyDeletedView::selectionEdited() {
    if (showing_)
        return;
    const auto chosen = list_->selectionModel()->selectedIndexes();
    if (chosen.isEmpty())
        selection_.reset();
    else
        selection_ = rows_->rows()[static_cast<std::size_t>(chosen.front().row())].id;
    refreshToolbar();
    refreshDetails();
}

void RecentlyDeletedView::refreshDetails() {
    // A row without a readable entry has no details to show and is treated here as no selection,
    // though the toolbar can still delete it.
    auto row = selectedRow();
    if (row && !row->hasReadableEntry())
        row.reset();
    // Unchanged details keep a revealed value on screen.
    if (row == detailed_ && (row || details_->isHidden()))
        return;
    // Two empty rows also compare equal, so the check above asks in addition whether the area is
    // hidden. An area still showing with no row goes on from here and is hidden at the end.
    detailed_ = row;
    // takeAt() passes the item to the caller, who has to delete both it and its widget. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = detailsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (row) {
        // The row's own heading, so the value below is never without its name.
        // Names have no length limit: long ones are shortened to the column's width.
        auto* title = new kit::ElidedLabel(QString::fromStdString(row->title()), Qt::ElideRight);
        kit::setTextStyle(title, kit::TextStyle::title, QFont::Bold);
        detailsLayout_->addWidget(title);
        // The model can supply its own clock; when it has none, the current date is used.
        auto* dateLine = new kit::ElidedLabel(
            TrashTexts::dateLine(*row, model_.now() ? model_.now()() : Date::now()),
            Qt::ElideRight);
        kit::setTextStyle(dateLine, kit::TextStyle::caption);
        kit::setTone(dateLine, kit::Tone::secondary);
        detailsLayout_->addWidget(dateLine);
        if (row->stillInPlace()) {
            auto* note = new QLabel(TrashTexts::inPlaceNote(*row));
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            note->setObjectName(QStringLiteral("inPlaceNote"));
            // A project name too long for a line is cut rather than widen the column.
            note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            kit::setTone(note, kit::Tone::secondary);
            detailsLayout_->addWidget(note);
        }
        // The first entry tells a batch from a single secret, so a row must have at least one
        // entry. A batch gets a group with a line for each secret, or nothing if it has neither
        // secrets nor unreadable entries. A single entry shows its value directly.
        if (row->entries.front().batch) {
            if (!row->secretEntries().empty() || !row->unreadableEntries().empty())
                detailsLayout_->addWidget(secretsGroup(*row));
        } else {
            detailsLayout_->addWidget(new TrashValue(model_, row->entries.front()));
        }
        detailsLayout_->addStretch(1);
        details_->setAccessibleName(QString::fromStdString(row->title()));
    }
    details_->setVisible(row.has_value());
    detailsDivider_->setVisible(row.has_value() && !detailsTaken_);
    // Sent only when the details were rebuilt or hidden, as the early return above skips it.
    emit detailsChanged();
}

// Builds the fold-out list of a batch. It starts closed, and each refreshDetails() that gets past
// its early return builds a new one, so an opened group closes again when the row changes.
QWidget* RecentlyDeletedView::secretsGroup(const TrashRow& row) {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* toggle = new kit::PlainToolButton;
    toggle->setText(QStringLiteral("Secrets"));
    toggle->setCheckable(true);
    toggle->setChecked(false);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    kit::setTextStyle(toggle, kit::TextStyle::subheadline);
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(18, 0, 0, 0);
    linesLayout->setSpacing(6);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const TrashEntry& entry : row.secretEntries()) {
        auto* line = new QHBoxLayout;
        auto* name = new kit::ElidedLabel(shownQText(entry.name), Qt::ElideRight);
        name->setFont(mono);
        // As wide as the name when there is room, shortened when there is not.
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        line->addWidget(name);
        // This note is for a batch where some secrets are still in their project. When
        // stillInPlace() holds for the row, refreshDetails() has already put one note above the
        // group and the lines don't repeat it.
        if (row.inPlace.contains(entry.id) && !row.stillInPlace()) {
            auto* still = new kit::ElidedLabel(
                QStringLiteral("Still in ") + shownQText(entry.project), Qt::ElideRight);
            kit::setTone(still, kit::Tone::secondary);
            still->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            line->addWidget(still);
        }
        line->addStretch(1);
        line->addWidget(new TrashValue(model_, entry), 0);
        linesLayout->addLayout(line);
    }
    // Entries that can't be read have no name or value to show. Each gets its own delete button,
    // which asks about that one entry and leaves the rest of the batch alone.
    for (const TrashEntry& entry : row.unreadableEntries()) {
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Unreadable entry"));
        kit::setTone(label, kit::Tone::secondary);
        auto* remove =
            kit::CorvoButtonStyle::make(QStringLiteral("Delete Now"), Role::destructiveOutlined);
        remove->setAutoDefault(false);
        remove->setEnabled(!model_.changesArePaused());
        // The entry is captured by value, since the row it comes from is gone by the time the
        // button is clicked.
        connect(remove, &QPushButton::clicked, this,
                [this, entry] { requestDelete(QStringLiteral("this unreadable entry"), {entry}); });
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(remove);
        linesLayout->addLayout(line);
    }
    // Must agree with the unchecked toggle and its right arrow: toggled is emitted on a change,
    // not for the starting state.
    lines->setVisible(false);
    connect(toggle, &QToolButton::toggled, lines, [toggle, lines](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        lines->setVisible(open);
    });
    layout->addWidget(toggle, 0, Qt::AlignLeft);
    layout->addWidget(lines);
    return group;
}

// Gives null for an index outside the rows. The menu belongs to the list and deletes itself when
// closed.
QMenu* RecentlyDeletedView::contextMenuFor(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= rows_->rowCount())
        return nullptr;
    // A copy, so the actions work on the row the menu was opened for even if the list is rebuilt
    // while the menu is up.
    const TrashRow row = rows_->rows()[static_cast<std::size_t>(index.row())];
    const bool paused = model_.changesArePaused();
    auto* menu = new QMenu(list_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* restore = menu->addAction(QStringLiteral("Restore"));
    restore->setEnabled(row.hasReadableEntry() && !paused);
    connect(restore, &QAction::triggered, this,
            [this, entries = row.entries] { model_.deletionArea().restoreTrashEntries(entries); });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete Now\u2026"));
    remove->setEnabled(!paused);
    connect(remove, &QAction::triggered, this,
            [this, row] { requestDelete(QString::fromStdString(row.title()), row.entries); });
    return menu;
}

// The entries are moved into the stored action, so a confirmation removes the ones the question
// was about, whatever has been added to the list or selected since.
void RecentlyDeletedView::requestDelete(const QString& what, std::vector<TrashEntry> entries) {
    ask(TrashTexts::deleteNowTitle(what), QStringLiteral("Delete Now"),
        [entries = std::move(entries)](AppModel& model) {
            model.deletionArea().deletePermanently(entries);
        });
}

// Unlike requestDelete(), this carries no entries: the model is told to empty Recently Deleted
// when the user confirms.
void RecentlyDeletedView::requestEmpty() {
    ask(QStringLiteral("Empty Recently Deleted?"), QStringLiteral("Empty"),
        [](AppModel& model) { model.deletionArea().emptyRecentlyDeleted(); });
}

// Builds the question without opening it or connecting its buttons, which is left to the caller.
// Plain text matters because the title can contain an item's name, which must appear as typed.
QMessageBox* RecentlyDeletedView::confirmationBox(const AppModel& model, const QString& title,
                                                  const QString& action, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setTextFormat(Qt::PlainText);
    kit::setAlertIcon(box, QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(
        QString::fromStdString(model.deletionArea().deletePermanentlyMessage()));
    keepReadableWidth(box);
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    // The one button with the destructive role; ask() finds it by that role, so another such
    // button would confuse the two methods.
    QPushButton* confirm = box->addButton(action, QMessageBox::DestructiveRole);
    kit::CorvoButtonStyle::apply(confirm, Role::destructive);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both lead to Cancel, so neither key removes anything by accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

void RecentlyDeletedView::ask(const QString& title, const QString& action,
                              std::function<void(AppModel&)> run) {
    // A later request takes the place of one still open.
    if (confirmation_)
        delete confirmation_.data();
    QMessageBox* box = confirmationBox(model_, title, action, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // confirmationBox() adds a destructive button, so the search finds one and confirm isn't null
    // when it is connected.
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            confirm = button;
    // The timer belongs to the model, so a confirmed action still runs if this view is destroyed
    // in the meantime. It is dropped if the model itself has gone.
    connect(confirm, &QAbstractButton::clicked, this, [this, run = std::move(run)] {
        // Once the dialog has gone.
        QTimer::singleShot(0, &model_, [model = QPointer<AppModel>(&model_), run] {
            if (model)
                run(*model);
        });
    });
    confirmation_ = box;
    box->open();
}

// The keyboard's way to Delete Now. A disabled toolbar button doesn't stop a key press, so the
// pause is checked here as well.
void RecentlyDeletedView::deleteSelected() {
    if (auto row = selectedRow(); row && !model_.changesArePaused())
        requestDelete(QString::fromStdString(row->title()), row->entries);
}

bool RecentlyDeletedView::eventFilter(QObject* watched, QEvent* event) {
    if (openRowMenu(list_, watched, event,
                    [this](const QModelIndex& row) { return contextMenuFor(row); }))
        return true;
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both keys are consumed even when deleteSelected() does nothing, for instance with no row
        // selected, so they don't travel on to the list.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            deleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orrindel
