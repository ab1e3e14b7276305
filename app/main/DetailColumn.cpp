#include "app/main/DetailColumn.h"

#include "app/main/ListTexts.h"
#include "kit/EmptyState.h"

#include <QLabel>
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
    connect(&model_, &AppModel::changed, this, [this](AppModel::Field field) {
        using F = AppModel::Field;
        switch (field) {
        case F::showsRecentlyDeleted:
        case F::trashEntries:
        case F::selectedSecretIDs:
        case F::allSummaries:
        case F::orphanedSummary:
            refresh();
            break;
        default:
            break;
        }
    });
    refresh();
}

void DetailColumn::refresh() {
    const QString placeholder = ListTexts::detailPlaceholder(model_);
    const auto summary = model_.selectedSummary();
    const bool showsPane = placeholder.isEmpty() && !model_.showsRecentlyDeleted() && summary;
    // A reload that no longer finds the secret being edited drops it from the summaries before
    // the model keeps it as an orphan; the pane and its edits stay while it is still selected.
    if (pane_ && !summary && model_.detailHasUnsavedChanges() &&
        model_.selectedSecretIDs() == std::set<std::string>{paneID_})
        return;
    // A different secret always gets a fresh pane.
    if (pane_ && (!showsPane || paneID_ != summary->id())) {
        stack_->removeWidget(pane_);
        pane_->deleteLater();
        pane_ = nullptr;
        paneID_.clear();
    }
    if (shown_ && (placeholder != placeholder_ || showsPane)) {
        stack_->removeWidget(shown_);
        shown_->deleteLater();
        shown_ = nullptr;
    }
    placeholder_ = placeholder;
    if (showsPane && !pane_) {
        if (factory_) {
            pane_ = factory_(*summary);
        } else {
            auto* label = new QLabel(QString::fromStdString(summary->name));
            label->setAlignment(Qt::AlignCenter);
            pane_ = label;
        }
        paneID_ = summary->id();
        stack_->addWidget(pane_);
    }
    if (pane_) {
        stack_->setCurrentWidget(pane_);
        return;
    }
    if (!shown_) {
        if (placeholder.isEmpty()) {
            shown_ = new QWidget;
        } else if (model_.showsRecentlyDeleted()) {
            shown_ = new kit::EmptyState(
                placeholder, QStringLiteral("trash"),
                QStringLiteral(
                    "Select an item, then choose Restore or Delete Now in the toolbar."));
        } else {
            shown_ = new kit::EmptyState(placeholder, QStringLiteral("key"));
        }
        stack_->addWidget(shown_);
    }
    stack_->setCurrentWidget(shown_);
}

} // namespace orrindel
