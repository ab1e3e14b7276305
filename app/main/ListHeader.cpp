#include "app/main/ListHeader.h"

#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"
#include "app/selection/SelectionModel.h"
#include "kit/Chip.h"
#include "kit/ChoiceGroup.h"
#include "kit/FocusRing.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace orrindel {

namespace {

// Room around each chip for its focus ring.
constexpr int kChipPadding = static_cast<int>(kit::FocusRing::kWidth);

} // namespace

TagChipButton::TagChipButton(const QString& text, bool selected, QWidget* parent)
    : QAbstractButton(parent), text_(text) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSelected(selected);
}

void TagChipButton::setSelected(bool selected) {
    if (chip_ && chip_->selected() == selected && isChecked() == selected)
        return;
    syncing_ = true;
    setChecked(selected);
    syncing_ = false;
    delete chip_;
    chip_ = new kit::Chip(text_, selected, {}, this);
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip_->move(kChipPadding, kChipPadding);
    chip_->resize(chip_->sizeHint());
    chip_->show();
    updateGeometry();
}

void TagChipButton::checkStateSet() {
    if (syncing_)
        return;
    // Answered once the toggle is over; the model's answer then sets the checked state.
    QTimer::singleShot(0, this, [this] { emit clicked(isChecked()); });
}

QSize TagChipButton::sizeHint() const {
    return chip_->sizeHint() + QSize(2 * kChipPadding, 2 * kChipPadding);
}

void TagChipButton::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    // The chip draws itself; the button adds only the keyboard focus ring around it.
    QPainter painter(this);
    const QRectF shape(chip_->geometry());
    kit::FocusRing::paintAround(painter, shape, shape.height() / 2, this);
}

ListHeader::ListHeader(AppModel& model, QWidget* parent)
    : QScrollArea(parent), model_(model), row_(nullptr) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setAccessibleName(QStringLiteral("Tags"));
    // The chips take the focus; the strip around them is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    row_ = new QHBoxLayout(content);
    // The chips stand 10 pixels in from the ends and 4 apart; each button's padding makes up
    // the rest.
    row_->setContentsMargins(10 - kChipPadding, 8, 10 - kChipPadding, 8);
    row_->setSpacing(4 - 2 * kChipPadding);
    row_->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
    connect(&model_.selection(), &SelectionModel::tagFilterChanged, this,
            [this] { updateSelection(); });
}

void ListHeader::showProject(const std::optional<std::string>& project) {
    auto tags = project ? model_.library().tagsInProject(*project) : std::vector<std::string>{};
    if (tags == tags_ && !chips_.empty()) {
        updateSelection();
        return;
    }
    tags_ = std::move(tags);
    delete group_;
    group_ = nullptr;
    for (auto* chip : chips_) {
        // A chip's own click may have led here.
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    auto add = [this](const QString& text, std::optional<std::string> tag) {
        auto* chip = new TagChipButton(text, false, widget());
        connect(chip, &QAbstractButton::clicked, this, [this, tag] { choose(tag); });
        chip->installEventFilter(this);
        row_->insertWidget(row_->count() - 1, chip);
        // Shown now, not once the layout gets round to it: a chip not yet shown adds nothing to
        // the strip's height below.
        chip->show();
        chips_.push_back(chip);
    };
    add(QStringLiteral("All"), std::nullopt);
    for (const auto& tag : tags_)
        add(shownQText(tag), tag);
    group_ = kit::makeChoiceGroup({chips_.begin(), chips_.end()}, this);
    updateSelection();
    setFixedHeight(widget()->sizeHint().height());
}

bool ListHeader::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys move the focus along the strip; the chip they reach scrolls into view with
    // the strip's inset beside it, so the first and the last chip stand where they do unscrolled.
    if (event->type() == QEvent::FocusIn)
        if (auto* chip = qobject_cast<TagChipButton*>(watched))
            ensureWidgetVisible(chip, row_->contentsMargins().left(), 0);
    return QScrollArea::eventFilter(watched, event);
}

void ListHeader::wheelEvent(QWheelEvent* event) {
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

void ListHeader::choose(const std::optional<std::string>& tag) {
    if (!tag) {
        if (model_.selection().tagFilter())
            model_.selection().setTagFilter(std::nullopt);
    } else {
        model_.selection().setTagFilter(model_.selection().tagFilter() == tag ? std::nullopt : tag);
    }
    // A chip toggled from outside shows the model's choice again, changed or not.
    updateSelection();
    // The focus goes with the choice: the arrow keys choose only from the chosen chip.
    QAbstractButton* chosen = group_->checkedButton();
    const auto focused = std::find(chips_.begin(), chips_.end(), QApplication::focusWidget());
    if (chosen && focused != chips_.end() && *focused != chosen)
        chosen->setFocus(Qt::OtherFocusReason);
}

void ListHeader::updateSelection() {
    if (chips_.empty())
        return;
    const auto& filter = model_.selection().tagFilter();
    TagChipButton* chosen = filter ? nullptr : chips_.front();
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (filter == tags_[i])
            chosen = chips_[i + 1];
    // The chosen chip first: the group lets go of the one before only once another is checked.
    // A filter by a tag no chip shows leaves every chip unchecked.
    group_->setExclusive(chosen != nullptr);
    if (chosen)
        chosen->setSelected(true);
    for (auto* chip : chips_)
        if (chip != chosen)
            chip->setSelected(false);
    group_->setExclusive(true);
}

} // namespace orrindel
