#include "app/onboarding/views/ArrivalList.h"

#include "app/application/AppModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/ArrivalTexts.h"
#include "kit/ElidedLabel.h"
#include "kit/TextTone.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orrindel {

ArrivalList::ArrivalList(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), message_(new QLabel), scroll_(new QScrollArea),
      grid_(new QWidget), gridLayout_(new QGridLayout(grid_)) {
    kit::setTone(message_, kit::Tone::secondary);
    message_->setWordWrap(true);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(20);
    gridLayout_->setVerticalSpacing(4);
    gridLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setWidget(grid_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    grid_->setAutoFillBackground(false);
    scroll_->setAccessibleName(QStringLiteral("Arrived projects"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(message_);
    layout->addWidget(scroll_);
    setSummary(std::nullopt);
}

QString ArrivalList::message() const {
    return message_->isVisibleTo(this) ? message_->text() : QString();
}

void ArrivalList::setSummary(const std::optional<ArrivalSummary>& summary) {
    const bool listed = summary && !summary->projects.empty();
    scroll_->setVisible(listed);
    if (listed) {
        message_->hide();
        fill(summary->projects);
        return;
    }
    fill({});
    QString text;
    if (summary)
        text = QStringLiteral("Nothing has arrived yet.");
    else if (model_.library().lastLoadResult() == LoadResult::failed)
        text = QStringLiteral("Orrindel couldn't read this computer's keyring. Check Now tries "
                              "again.");
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void ArrivalList::fill(const std::vector<ArrivalSummary::Project>& projects) {
    if (shown_ == projects)
        return;
    shown_ = projects;
    rows_.clear();
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int row = 0;
    for (const auto& project : projects) {
        // Names are data: shown as they are, shortened when too long for the list.
        auto* name = new kit::ElidedLabel(QString::fromStdString(project.name), Qt::ElideRight);
        // As wide as the name where there is room; the count keeps its place beside it.
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* count = new QLabel(QString::fromStdString(secretCountText(project.secrets)));
        kit::setTone(count, kit::Tone::secondary);
        gridLayout_->addWidget(name, row, 0);
        gridLayout_->addWidget(count, row, 1);
        // Added to a list already on screen, a label would wait for the next turn of the event
        // loop to show, and count for nothing in the height worked out below.
        name->show();
        count->show();
        rows_.emplace_back(name->fullText(), count->text());
        ++row;
    }
    gridLayout_->setColumnStretch(2, 1);
    // As tall as its rows, up to the limit; beyond it the list scrolls.
    grid_->adjustSize();
    scroll_->setFixedHeight(std::min(grid_->sizeHint().height(), maximumListHeight));
}

} // namespace orrindel
