/*
 * Lists the secrets the models currently offer and turns clicks, keys and menus on them into
 * requests to those models. The selection belongs to SelectionModel: an edit in the view goes
 * through selectionEdited to requestNavigation, and a change in the model comes back through
 * showSelection, with `showing_` keeping the second from setting off the first. Changes of the
 * library, the search or the filter run refreshRows, which reloads the rows, keeps the keyboard's
 * place and then brings the texts, buttons and empty state up to date. A delete is only handed on
 * as pending here; DeletionModel reports back when it is done or undone.
 */
#include "app/main/SecretList.h"

#include "app/common/FollowModel.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/CenteredHolder.h"
#include "app/main/ListHeader.h"
#include "app/main/ListTexts.h"
#include "app/main/RowInPlace.h"
#include "app/main/RowMenuRequest.h"
#include "app/main/SecretListModel.h"
#include "app/main/SecretRowDelegate.h"
#include "app/main/SortOptions.h"
#include "app/model/ShownText.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/Divider.h"
#include "kit/ElidedLabel.h"
#include "kit/EmptyState.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/HoverTip.h"
#include "kit/ListAccessible.h"
#include "kit/ListView.h"
#include "kit/MenuButtonAccessible.h"
#include "kit/PlainButton.h"
#include "kit/PlainToolButton.h"
#include "kit/Symbol.h"
#include "kit/TextTone.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrindel {

// Builds the widgets, then connects the models, and fills the rows only after that, so the first
// refresh finds every widget it touches.
SecretList::SecretList(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new SecretListModel(model, this)),
      title_(new kit::ElidedLabel(QString(), Qt::ElideRight, this)), subtitle_(new QLabel(this)),
      sort_(new kit::PlainToolButton(this)), addSecret_(new kit::PlainButton(QString(), this)),
      header_(new ListHeader(model, this)), headerDivider_(new kit::Divider(this)),
      stack_(new QStackedWidget(this)), list_(new kit::ListView(this)) {
    kit::installListAccessibility();
    kit::installMenuButtonAccessibility();
    // A row offers to copy its secret's name, as its copy button does.
    kit::offerRowAction(list_, QStringLiteral("Copy Name"), [this](int row) {
        // The row number comes from outside the list's own signals, so it is checked against the
        // rows before it is used as an index.
        const auto& summaries = rows_->summaries();
        if (row >= 0 && static_cast<std::size_t>(row) < summaries.size())
            copyName(summaries[static_cast<std::size_t>(row)]);
    });
    setMinimumWidth(280);
    kit::setTextStyle(title_, kit::TextStyle::title, QFont::Bold);
    kit::setTone(subtitle_, kit::Tone::secondary);

    // The menu first: the button's first change tells the screen reader what it is, and a tool
    // button is a menu button only if it has its menu by then.
    sort_->setMenu(new QMenu(sort_));
    sort_->setText(QStringLiteral("Sort By"));
    sort_->setAccessibleName(QStringLiteral("Sort By"));
    sort_->setPopupMode(QToolButton::InstantPopup);
    kit::hoverFollowsPointer(sort_);
    // Qt would otherwise draw its small arrow on a button that has a menu.
    sort_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    sort_->menu()->setAccessibleName(QStringLiteral("Sort By"));
    // Filled each time it opens, so it fits the project selected at that moment.
    connect(sort_->menu(), &QMenu::aboutToShow, this, [this] { fillSortMenu(); });
    addSecret_->setAccessibleName(QStringLiteral("Add Secret"));
    connect(addSecret_, &QPushButton::clicked, this,
            [this] { model_.sheets().setShowingAddSecret(true); });

    auto* heading = new QVBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 10, 8);
    bar->addLayout(heading, 1);
    bar->addWidget(sort_);
    bar->addWidget(addSecret_);

    // Setting the model gives the view a new selection model, so this has to come before the
    // connection to selectionChanged below.
    list_->setModel(rows_);
    auto* delegate = new SecretRowDelegate(list_);
    list_->setItemDelegate(delegate);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without mouse tracking the view would send `entered` only while a button is held, and the
    // hovered row would not follow the pointer.
    list_->setMouseTracking(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(QStringLiteral("Secrets"));
    list_->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Rows are dragged onto projects and tags, or into place while the order is manual.
    list_->setDragDropMode(QAbstractItemView::DragDrop);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setDropIndicatorShown(true);
    // Both are watched: key presses arrive at the list, while the pointer leaves the viewport, and
    // a menu may be asked for on either.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(delegate, &SecretRowDelegate::copyClicked, this, [this](const QModelIndex& index) {
        copyName(rows_->summaries()[static_cast<std::size_t>(index.row())]);
    });
    connect(list_, &QListView::entered, this,
            [this](const QModelIndex& index) { rows_->setHoveredRow(index.row()); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionEdited(); });
    stack_->addWidget(list_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    headerDivider_->setFixedHeight(1);
    layout->addWidget(header_);
    layout->addWidget(headerDivider_);
    layout->addWidget(stack_, 1);

    const SelectionModel& selection = model_.selection();
    for (auto signal :
         {&SelectionModel::selectedProjectChanged, &SelectionModel::selectedTagChanged,
          &SelectionModel::tagFilterChanged, &SelectionModel::searchChanged})
        connect(&selection, signal, this, [this] { refreshRows(); });
    connect(&selection, &SelectionModel::selectedSecretIDsChanged, this, [this] {
        showSelection();
        rows_->repaint();
    });
    // These leave the rows as they are, so only the texts, buttons and empty state are worked out
    // again.
    for (auto signal : {&SelectionModel::detailHasUnsavedChangesChanged,
                        &SelectionModel::showsRecentlyDeletedChanged})
        connect(&selection, signal, this, [this] { refreshTexts(); });
    for (auto signal : {&LibraryModel::allSummariesChanged, &LibraryModel::projectsChanged,
                        &LibraryModel::allTagsChanged, &LibraryModel::projectMetadataChanged,
                        &LibraryModel::sharedNamesChanged})
        connect(&model_.library(), signal, this, [this] { refreshRows(); });
    connect(&model_.onboardingArea(), &OnboardingModel::setupStateChanged, this,
            [this] { refreshTexts(); });
    connect(&model_.deletionArea(), &DeletionModel::secretsDeleted, this,
            [this] { selectInPlaceOfDeleted(); });
    connect(&model_.deletionArea(), &DeletionModel::deletionUndone, this,
            &SecretList::showRestored);
    // Whether the selection can be deleted or copied turns on what is selected, what is listed (a
    // search or a tag filter can hide it), unsaved input and paused changes: any change may flip
    // it.
    followModel(model_, this, [this] { followCommands(); });
    connect(&model_.editingArea(), &EditingModel::copiedNameIDChanged, this,
            [this] { rows_->repaint(); });
    updateSymbols();
    refreshRows();
    // The starting values that followCommands compares with, set directly so that no signal goes
    // out for them.
    deletable_ = canDeleteSelection();
    copyable_ = canCopySelection();
}

// The pixmaps hold a fixed colour, so changeEvent calls this again whenever the palette changes.
void SecretList::updateSymbols() {
    // Drawn in the text colour, so they read in light and dark alike.
    const QColor ink = palette().color(QPalette::ButtonText);
    const qreal ratio = devicePixelRatioF();
    sort_->setIcon(kit::symbolPixmap(QStringLiteral("arrow.up.arrow.down"), 16, ink, ratio));
    addSecret_->setIcon(kit::symbolPixmap(QStringLiteral("plus"), 16, ink, ratio));
}

void SecretList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        updateSymbols();
    QWidget::changeEvent(event);
}

kit::EmptyState* SecretList::emptyState() const {
    // The holder stays in the stack after rows come back, so its existence is not enough: it must
    // also be the page on show.
    return emptyHolder_ && stack_->currentWidget() == emptyHolder_ ? empty_ : nullptr;
}

// What stops adding and deleting. Copying looks at unsaved input alone, so it goes on while
// changes are paused.
bool SecretList::blocked() const {
    return model_.selection().detailHasUnsavedChanges() || model_.changesArePaused();
}

void SecretList::refreshRows() {
    // The old ids and the current row are taken before the reload, since the place can only be
    // found from the order that was on screen.
    std::vector<std::string> before;
    for (const auto& summary : rows_->summaries())
        before.push_back(summary.id());
    const int current = list_->currentIndex().row();
    rows_->refresh();
    std::vector<std::string> after;
    for (const auto& summary : rows_->summaries())
        after.push_back(summary.id());
    // The ids are compared in order, so a mere reordering counts as a change too. With a, b, c
    // listed and b current, removing b leaves a, c, and c in row 1 becomes current.
    if (before != after && current >= 0)
        keepCurrentPlace(before, static_cast<std::size_t>(current));
    showSelection();
    if (before != after)
        model_.selection().trimSelectionToVisible();
    refreshTexts();
}

// Brings everything around the rows in line with the models. The count is read from `rows_`, so
// refreshRows calls this after its reload.
void SecretList::refreshTexts() {
    title_->setFullText(ListTexts::title(model_));
    subtitle_->setText(ListTexts::secretCount(rows_->rowCount()));

    const auto& project = model_.selection().selectedProject();
    // The order belongs to a single project, so the button is hidden without one and while
    // filtering; paused changes only disable it.
    sort_->setVisible(project && !model_.selection().isFiltering());
    sort_->setEnabled(!model_.changesArePaused());
    if (project)
        sort_->setToolTip(ListTexts::sortLabel(model_.library().sortOf(*project)));

    // The header needs a project, no filtering and at least one tag in that project; otherwise it
    // is given no project and is hidden along with its divider.
    const bool showsHeader = project && !model_.selection().isFiltering() &&
                             !model_.library().tagsInProject(*project).empty();
    header_->showProject(showsHeader ? project : std::nullopt);
    header_->setVisible(showsHeader);
    headerDivider_->setVisible(showsHeader);

    addSecret_->setEnabled(project && !blocked());
    kit::HoverTip::set(addSecret_, QStringLiteral("Add a secret"),
                       model_.selection().detailHasUnsavedChanges()
                           ? QStringLiteral("Save or revert your changes first")
                           : QString());
    updateEmptyState();
}

void SecretList::fillSortMenu() {
    if (const auto& project = model_.selection().selectedProject())
        SortOptions::fill(*sort_->menu(), model_, *project);
    else
        sort_->menu()->clear();
}

// Chooses the page of the stack: the list while it has rows, otherwise a message that names the
// reason for its being empty.
void SecretList::updateEmptyState() {
    if (rows_->rowCount() > 0) {
        stack_->setCurrentWidget(list_);
        return;
    }
    QString key;
    QString title;
    bool withButton = false;
    // The search is tested before the tag filter, so a search without hits reads as "No Results"
    // even while a tag filter is on.
    if (!model_.selection().searchText().empty()) {
        title = QStringLiteral("No Results for \u201c%1\u201d")
                    .arg(QString::fromStdString(model_.selection().search()));
    } else if (model_.selection().tagFilter()) {
        title = QStringLiteral("No Secrets Tagged ") + shownQText(*model_.selection().tagFilter());
    } else {
        title = QStringLiteral("No Secrets");
        withButton = true;
    }
    // The key stands for the message and for whether it has a button, as in "No Secrets+". While
    // it stays the same, a refresh keeps the widget already shown instead of building another.
    key = title + (withButton ? QStringLiteral("+") : QString());
    if (!empty_ || key != emptyKey_) {
        if (emptyHolder_) {
            // Taking a page out of the stack does not delete it. The deletion waits for the event
            // loop, so the old button outlives any signal it may still be sending.
            stack_->removeWidget(emptyHolder_);
            emptyHolder_->deleteLater();
        }
        const QString symbol = model_.selection().searchText().empty()
                                   ? QStringLiteral("key")
                                   : QStringLiteral("magnifyingglass");
        if (withButton) {
            empty_ = new kit::EmptyState(title, symbol, std::nullopt, QStringLiteral("New Secret"),
                                         [this] { model_.sheets().setShowingAddSecret(true); });
        } else {
            empty_ = new kit::EmptyState(title, symbol);
        }
        emptyKey_ = key;
        emptyHolder_ = centeredHolder(empty_);
        stack_->addWidget(emptyHolder_);
    }
    // Done outside the rebuild, because whether a secret can be added may change while the
    // message, and so the widget, stays the same.
    if (auto* button = empty_->actionButton()) {
        button->setEnabled(model_.selection().selectedProject() && !blocked());
        button->setAccessibleName(QStringLiteral("New Secret"));
    }
    stack_->setCurrentWidget(emptyHolder_);
}

// Copies the model's selection into the view. Selected ids without a row are passed over, and if
// none has one the view ends up with nothing selected.
void SecretList::showSelection() {
    // While this is set, selectionEdited ignores the selectionChanged that the call below sends;
    // otherwise showing a selection would ask the model to navigate to it.
    showing_ = true;
    QItemSelection selection;
    int first = -1;
    for (const auto& id : model_.selection().selectedSecretIDs()) {
        const int row = rows_->rowOf(id);
        if (row < 0)
            continue;
        selection.select(rows_->index(row), rows_->index(row));
        // The ids come sorted as strings, not in list order, so the topmost row has to be tracked:
        // rows 4, 1, 3 give 1.
        if (first < 0 || row < first)
            first = row;
    }
    QItemSelectionModel* shown = list_->selectionModel();
    shown->select(selection, QItemSelectionModel::ClearAndSelect);
    // The keyboard goes on from the selection: Down moves from the selected row, not from
    // wherever the current row was left before the model chose another.
    if (first >= 0 && !shown->isSelected(list_->currentIndex()))
        shown->setCurrentIndex(rows_->index(first), QItemSelectionModel::NoUpdate);
    showing_ = false;
}

void SecretList::keepCurrentPlace(const std::vector<std::string>& before, std::size_t current) {
    const int row =
        rowInPlace(before, current, [this](const std::string& id) { return rows_->rowOf(id); });
    // NoUpdate moves only the keyboard's place. The selection stays untouched, so no navigation is
    // requested; with no row left to take the place, nothing is moved.
    if (row >= 0)
        list_->selectionModel()->setCurrentIndex(rows_->index(row), QItemSelectionModel::NoUpdate);
}

void SecretList::selectInPlaceOfDeleted() {
    // As list views do, the row that took the deleted selection's place (the current row now)
    // becomes the selection too, unless some of the selection is still listed.
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid() || !model_.selection().selectedSummaries().empty())
        return;
    // `showing_` is not set here, so this runs through selectionEdited to the model just as a
    // click would. It counts on refreshRows having already moved the current row.
    list_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void SecretList::showRestored(const std::vector<std::string>& ids) {
    // The keyboard goes on from what came back, and it is the selection again, as before the
    // delete moved that on; unsaved input in the editor keeps the selection where it is.
    QItemSelection restored;
    int first = -1;
    for (const auto& id : ids) {
        const int row = rows_->rowOf(id);
        if (row < 0)
            continue;
        restored.select(rows_->index(row), rows_->index(row));
        if (first < 0 || row < first)
            first = row;
    }
    // None of them is listed, as when a filter hides them: the current row and the selection stay.
    if (first < 0)
        return;
    // The topmost restored row takes the keyboard: rows 5 and 2 give 2. This happens even with
    // unsaved input, since the current row alone does not navigate.
    list_->selectionModel()->setCurrentIndex(rows_->index(first), QItemSelectionModel::NoUpdate);
    if (!model_.selection().detailHasUnsavedChanges())
        list_->selectionModel()->select(restored, QItemSelectionModel::ClearAndSelect);
}

// Can run after any change in the models, as it signals only when an answer differs from the last
// one. The two can part: paused changes rule out deleting but not copying.
void SecretList::followCommands() {
    // Finding the selected secrets among those listed filters the whole list: once for both.
    const bool selected = !model_.selection().selectedSummaries().empty();
    if (const bool deletable = canDelete(selected); deletable != deletable_) {
        // Stored before the signal, so a slot that leads back here finds the new value and does
        // not set off a second signal.
        deletable_ = deletable;
        emit deletableChanged();
    }
    if (const bool copyable = canCopy(selected); copyable != copyable_) {
        copyable_ = copyable;
        emit copyableChanged();
    }
}

// Moves the focus from the search to the first row. False means there was no visible row and the
// focus has not moved, so the caller can act otherwise.
bool SecretList::enterFromSearch() {
    if (rows_->rowCount() == 0 || !list_->isVisible())
        return false;
    list_->setFocus(Qt::OtherFocusReason);
    // As Down in the list would: the row becomes the selection, which unsaved input holds back.
    list_->selectionModel()->setCurrentIndex(rows_->index(0), QItemSelectionModel::ClearAndSelect);
    return true;
}

bool SecretList::focusRows() {
    if (rows_->rowCount() == 0 || !list_->isVisible())
        return false;
    // Shown before the focus arrives, so the keyboard starts on a selected row if one is listed.
    showSelection();
    list_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Tries the rows first, then the Add Secret button; when neither can take the focus, it stays
// where it is.
void SecretList::takeFocus() {
    if (focusRows() || !addSecret_->isEnabled())
        return;
    addSecret_->setFocus(Qt::OtherFocusReason);
    // An operation may show its secrets only once it has read the store again (a move selects
    // the moved secret in its new project first): the rows take the focus once it is done.
    QTimer::singleShot(0, this, [this] {
        // By now the focus may have gone elsewhere, and it is not pulled back: only a focus still
        // waiting on the button moves to the rows.
        if (window()->focusWidget() == addSecret_)
            focusRows();
    });
}

void SecretList::selectionEdited() {
    if (showing_)
        return;
    // Reads the view's whole selection rather than the part that changed, since the request
    // carries the complete set of ids.
    std::set<std::string> ids;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        ids.insert(rows_->summaries()[static_cast<std::size_t>(index.row())].id());
    model_.selection().requestNavigation(Navigation::secrets(std::move(ids)));
    // A selection the model held back stays as it was.
    if (model_.selection().selectedSecretIDs() != ids)
        showSelection();
}

// Takes the row it is given, whatever is selected: a row's copy button acts on that row alone.
void SecretList::copyName(const SecretSummary& summary) {
    model_.editingArea().copyNames({summary});
}

void SecretList::copySelectedNames() {
    // Checked here as well, because the copy key in eventFilter calls this without asking first.
    if (!canCopySelection())
        return;
    model_.editingArea().copyNames(model_.selection().selectedSummaries());
}

bool SecretList::canCopySelection() const {
    return canCopy(!model_.selection().selectedSummaries().empty());
}

bool SecretList::canCopy(bool selected) const {
    return selected && !model_.selection().detailHasUnsavedChanges();
}

void SecretList::selectAllRows() {
    // The view reports this as a change of selection, so it reaches the model through
    // selectionEdited like any other.
    list_->selectAll();
}

bool SecretList::canDeleteSelection() const {
    return canDelete(!model_.selection().selectedSummaries().empty());
}

bool SecretList::canDelete(bool selected) const {
    return selected && !blocked();
}

void SecretList::deleteSelected() {
    requestDelete(model_.selection().selectedSummaries());
}

// The delete keys and the row menu both end here, so the conditions are checked here and not left
// to the callers. The pause is asked about last, only for a delete that would otherwise go ahead.
void SecretList::requestDelete(std::vector<SecretSummary> secrets) {
    if (secrets.empty() || model_.selection().detailHasUnsavedChanges())
        return;
    if (model_.refuseWhilePaused())
        return;
    model_.deletionArea().setPendingDelete(std::move(secrets));
}

// Builds the menu for the clicked row, or for the whole selection if that row is part of it. With
// a, b and c selected, a click on b acts on all three; a click on d acts on d alone and leaves the
// selection as it is.
QMenu* SecretList::contextMenuFor(const QModelIndex& row) {
    if (!row.isValid())
        return nullptr;
    const std::string clicked = rows_->summaries()[static_cast<std::size_t>(row.row())].id();
    std::set<std::string> ids{clicked};
    if (model_.selection().selectedSecretIDs().contains(clicked))
        ids = model_.selection().selectedSecretIDs();
    std::vector<SecretSummary> secrets;
    // Walking the rows instead of the ids puts the secrets in list order and leaves out selected
    // ones that are not listed.
    for (const auto& summary : rows_->summaries()) {
        if (ids.contains(summary.id()))
            secrets.push_back(summary);
    }
    if (secrets.empty())
        return nullptr;
    auto* menu = SecretRowMenu::build(
        model_, std::move(secrets), move_,
        [list = QPointer<SecretList>(this)](const std::vector<SecretSummary>& chosen) {
            if (list)
                list->requestDelete(chosen);
        },
        list_);
    // Every request builds a new menu, so each has to go when it closes or they would pile up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// Keys with a meaning of their own here come first, then requests for the row menu, then the
// hover. Returning true keeps an event from the view's own handling.
bool SecretList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelectedNames();
            // Taken even when nothing was copied, since the view's own copy key would put the
            // current item's text on the clipboard.
            return true;
        }
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            deleteSelected();
            return true;
        }
        // Space selects the current row, as lists on this desktop do; Ctrl+Space (the view's
        // own) adds it to the selection or takes it out.
        const QModelIndex current = list_->currentIndex();
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
            current.isValid()) {
            // A current row that is already selected changes nothing: with rows 1 to 3 selected
            // and row 2 current, Space keeps all three.
            if (!list_->selectionModel()->isSelected(current))
                list_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    if (openRowMenu(list_, watched, event,
                    [this](const QModelIndex& row) { return contextMenuFor(row); }))
        return true;
    // `entered` reports only rows, so leaving the viewport has to clear the hovered row here.
    if (watched == list_->viewport() && event->type() == QEvent::Leave)
        rows_->setHoveredRow(-1);
    return QWidget::eventFilter(watched, event);
}

} // namespace orrindel
