/*
 * Keeps one page on top of a stack: a secret's pane, a trash item's details or a placeholder.
 * Signals from the selection and the library lead to refresh(), which works out the page from the
 * model's current state instead of from what the signal was. Panes and placeholders are made when
 * needed and deleted once they no longer fit, while the scroll area for trash details is made once
 * and kept.
 */
#include "app/main/DetailColumn.h"

#include "app/common/FocusReturn.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/CenteredHolder.h"
#include "app/main/ListTexts.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/model/ShownText.h"
#include "app/selection/SelectionModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/EmptyState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orrindel {

DetailColumn::DetailColumn(AppModel& model, Factory factory, QWidget* parent)
    : QWidget(parent), model_(model), factory_(std::move(factory)),
      stack_(new QStackedWidget(this)) {
    setMinimumWidth(300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    for (auto signal :
         {&SelectionModel::showsRecentlyDeletedChanged, &SelectionModel::selectedSecretIDsChanged})
        connect(&model_.selection(), signal, this, &DetailColumn::refresh);
    for (auto signal : {&LibraryModel::trashEntriesChanged, &LibraryModel::allSummariesChanged,
                        &LibraryModel::orphanedSummaryChanged})
        connect(&model_.library(), signal, this, &DetailColumn::refresh);
    // No signal has arrived yet, so the first page has to be chosen here.
    refresh();
}

void DetailColumn::followRecentlyDeleted(RecentlyDeletedView* view) {
    trashView_ = view;
    if (!view)
        return;
    QWidget* details = view->takeDetails();
    if (!trashHolder_) {
        trashHolder_ = new QScrollArea;
        // Lets the details follow the column's width; sideways scrolling is turned off below.
        trashHolder_->setWidgetResizable(true);
        trashHolder_->setFrameShape(QFrame::NoFrame);
        trashHolder_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        trashHolder_->setFocusPolicy(Qt::NoFocus);
        trashHolder_->viewport()->setAutoFillBackground(false);
        stack_->addWidget(trashHolder_);
    }
    details->setAutoFillBackground(false);
    trashHolder_->setWidget(details);
    connect(view, &RecentlyDeletedView::detailsChanged, this, [this] { refresh(); });
    refresh();
}

QWidget* DetailColumn::trashItem() const {
    // The flag is needed as well, because the holder keeps its widget while another page is on
    // top.
    return showsTrashItem_ && trashHolder_ ? trashHolder_->widget() : nullptr;
}

bool DetailColumn::refreshTrashItem() {
    // The order matters: the view and its selected row are known to exist before they are used. A
    // row without a readable entry gives false, and refresh() goes on to a placeholder.
    showsTrashItem_ = model_.selection().showsRecentlyDeleted() && trashView_ &&
                      trashView_->selectedRow() && trashView_->selectedRow()->hasReadableEntry() &&
                      trashHolder_ && trashHolder_->widget();
    if (!showsTrashItem_)
        return false;
    // A widget put into a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    trashHolder_->widget()->show();
    stack_->setCurrentWidget(trashHolder_);
    return true;
}

QWidget* DetailColumn::placeholderWithEdit(QWidget* content) {
    // The disabled "Edit" keeps the place of the pane's own, so the column does not shift.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    bar->addStretch(1);
    placeholderEdit_ =
        kit::CorvoButtonStyle::make(QStringLiteral("Edit"), kit::CorvoButtonStyle::Role::secondary);
    placeholderEdit_->setAutoDefault(false);
    placeholderEdit_->setEnabled(false);
    bar->addWidget(placeholderEdit_);
    layout->addLayout(bar);
    layout->addWidget(centeredHolder(content), 1);
    return holder;
}

// Taking the details out of the scroll area and clearing their parent keeps them from being
// deleted together with the column's child widgets.
DetailColumn::~DetailColumn() {
    // The shown item's details belong to their Recently Deleted view.
    if (trashHolder_)
        if (QWidget* details = trashHolder_->takeWidget())
            details->setParent(nullptr);
}

// Works in a fixed order: an outdated pane goes first, then a trash item may end the run, and only
// after that is a placeholder or a new pane made. Selecting a second secret, for example, gives a
// title that isn't empty, so the pane is removed and a placeholder built.
void DetailColumn::refresh() {
    const QString placeholder = ListTexts::detailPlaceholder(model_);
    const auto summary = model_.selection().selectedSummary();
    const bool showsPane =
        placeholder.isEmpty() && !model_.selection().showsRecentlyDeleted() && summary;
    // A reload that no longer finds the secret being edited drops it from the summaries before
    // the model keeps it as an orphan; the pane and its edits stay while it is still selected.
    if (pane_ && !summary && model_.selection().detailHasUnsavedChanges() &&
        model_.selection().selectedSecretIDs() == std::set<std::string>{paneID_})
        return;
    // A different secret always gets a fresh pane.
    if (pane_ && (!showsPane || paneID_ != summary->id())) {
        // Handed on before the pane goes, not passed down the chain to whatever follows it.
        if (holdsFocus(pane_))
            emit focusLeft();
        stack_->removeWidget(pane_);
        // Deferred deletion lets any code of the pane that is still on the call stack finish.
        pane_->deleteLater();
        pane_ = nullptr;
        paneID_.clear();
    }
    // Returns before placeholder_ is updated, so it still holds the title that shown_ was built
    // for, and the kept placeholder can be used again if that title comes back.
    if (refreshTrashItem())
        return;
    if (shown_ && (placeholder != placeholder_ || showsPane)) {
        stack_->removeWidget(shown_);
        shown_->deleteLater();
        shown_ = nullptr;
    }
    placeholder_ = placeholder;
    // An existing pane at this point has the selected secret's id, so a reload that changes only
    // the secret's details doesn't rebuild it.
    if (showsPane && !pane_) {
        if (factory_) {
            pane_ = factory_(*summary);
        } else {
            auto* label = new QLabel(shownQText(summary->name));
            label->setAlignment(Qt::AlignCenter);
            pane_ = label;
        }
        paneID_ = summary->id();
        if (auto* detail = qobject_cast<SecretDetail*>(pane_))
            connect(detail, &SecretDetail::focusHandedBack, this, &DetailColumn::focusLeft);
        stack_->addWidget(pane_);
    }
    if (pane_) {
        stack_->setCurrentWidget(pane_);
        return;
    }
    if (!shown_) {
        // With no title and no pane to show, a blank page takes the place.
        if (placeholder.isEmpty()) {
            shown_ = new QWidget;
        } else if (model_.selection().showsRecentlyDeleted()) {
            shown_ = centeredHolder(new kit::EmptyState(
                placeholder, QStringLiteral("trash"),
                QStringLiteral(
                    "Select an item, then choose Restore or Delete Now in the toolbar.")));
        } else {
            shown_ = placeholderWithEdit(new kit::EmptyState(placeholder, QStringLiteral("key")));
        }
        stack_->addWidget(shown_);
    }
    stack_->setCurrentWidget(shown_);
}

} // namespace orrindel
