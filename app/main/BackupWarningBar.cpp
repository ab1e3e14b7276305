/*
 * Shows a controller's current warning as a strip of symbol, text and action, and hides the whole
 * widget while there is none. follow() swaps the watched controller; from then on its changed
 * signal leads to refresh(), which reads the warning anew each time.
 */
#include "app/main/BackupWarningBar.h"

#include "kit/StatusColor.h"
#include "kit/SymbolView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orrindel {

namespace {

constexpr int kMaxLines = 2;

} // namespace

BackupWarningBar::BackupWarningBar(QWidget* action, QWidget* parent)
    : QWidget(parent), message_(new QLabel(this)), action_(action) {
    setAccessibleName(QStringLiteral("Backup warning"));
    auto* symbol = new kit::SymbolView(
        QStringLiteral("exclamationmark.triangle.fill"), 16,
        [](const QWidget* view) { return kit::StatusColor::warning().resolve(view->palette()); },
        this);
    symbol->setFixedWidth(20);
    message_->setWordWrap(true);
    // Plain text keeps any markup in a warning from being interpreted.
    message_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    layout->addWidget(symbol);
    layout->addWidget(message_, 1);
    layout->addWidget(action_);
    setVisible(false);
}

void BackupWarningBar::follow(BackupController* controller) {
    if (controller_ != controller) {
        // Stops the previous controller's changes from refreshing the bar. Before the first
        // connection this does nothing.
        disconnect(connection_);
        controller_ = controller;
        if (controller)
            connection_ =
                connect(controller, &BackupController::changed, this, [this] { refresh(); });
    }
    refresh();
}

void BackupWarningBar::refresh() {
    const auto warning = controller_ ? controller_->warning() : std::nullopt;
    setVisible(warning.has_value());
    if (!warning)
        return;
    const QString text = QString::fromStdString(*warning);
    message_->setText(text);
    message_->setAccessibleName(text);
    // Two lines at most; a longer warning is cut after the second.
    message_->setMaximumHeight(QFontMetrics(message_->font()).lineSpacing() * kMaxLines);
}

// Fills the bar slightly darker than the window colour and draws a one-pixel line along its bottom
// edge: at a height of 40 that is row 39.
void BackupWarningBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette().color(QPalette::Mid));
}

} // namespace orrindel
