#include "app/main/UndoBanner.h"

#include "app/common/FocusReturn.h"
#include "app/common/FollowModel.h"
#include "app/deleting/DeletionModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/SemanticColor.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace orrindel {

namespace {

constexpr double kShownSeconds = 10;
constexpr int kSideMargin = 12;
constexpr int kBottomMargin = 16;

} // namespace

UndoBanner::UndoBanner(AppModel& model, QWidget* column)
    : QWidget(column), model_(model), column_(column),
      message_(new kit::ElidedLabel(QString(), Qt::ElideRight)),
      undo_(kit::CorvoButtonStyle::make(QStringLiteral("Undo"),
                                        kit::CorvoButtonStyle::Role::secondary)) {
    setAccessibleName(QStringLiteral("Undo deletion"));
    message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Two lines at most, the second shortened when more is left: a name may be of any length.
    message_->setMaximumLineCount(2);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(message_, 1);
    layout->addWidget(undo_, 0, Qt::AlignVCenter);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);

    connect(undo_, &QPushButton::clicked, this,
            [this] { model_.deletionArea().undoLastDeletion(); });
    followModel(model_, this, [this] { follow(); });
    column_->installEventFilter(this);
    // A deletion made before the window opened is no news.
    if (const auto record = offered(model_))
        told_ = record->id;
    follow();
}

std::optional<DeletionUndo> UndoBanner::offered(const AppModel& model) {
    const auto& record = model.deletionArea().lastDeletion();
    if (!record || record->id == model.deletionArea().undoBannerHiddenID())
        return std::nullopt;
    return record;
}

void UndoBanner::follow() {
    const auto record = offered(model_);
    undo_->setEnabled(!model_.changesArePaused());
    if (!record) {
        shown_.reset();
        hide_.reset();
        // Handed on before the banner goes, not passed down the chain to whatever follows it.
        if (!isHidden() && holdsFocus(this))
            emit focusLeft();
        hide();
        return;
    }
    message_->setFullText(QString::fromStdString(record->message));
    if (told_ != record->id) {
        // Nothing takes the focus to the banner: a screen reader is told of it as it shows.
        told_ = record->id;
        model_.announcer().announce(record->message);
    }
    if (shown_ != record->id) {
        // Each deletion gets its full time, counted from when it is shown.
        shown_ = record->id;
        hide_ = model_.scheduler().after(kShownSeconds, [this, id = record->id] {
            const auto& current = model_.deletionArea().lastDeletion();
            if (current && current->id == id)
                model_.deletionArea().setUndoBannerHiddenID(id);
        });
    }
    place();
    show();
    raise();
}

void UndoBanner::place() {
    const int width = std::max(0, column_->width() - 2 * kSideMargin);
    const int height =
        layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry(kSideMargin, column_->height() - kBottomMargin - height, width, height);
}

bool UndoBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == column_ && event->type() == QEvent::Resize && !isHidden())
        place();
    return QWidget::eventFilter(watched, event);
}

void UndoBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Opaque: the rows it floats over must not show through its message.
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(kit::SemanticColor::separator(palette()), 1));
    painter.drawPath(shape);
}

} // namespace orrindel
