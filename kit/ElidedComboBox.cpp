#include "kit/ElidedComboBox.h"

#include "kit/ComboBoxAccessible.h"
#include "kit/Environment.h"
#include "kit/FocusRing.h"
#include "kit/HoverTip.h"
#include "kit/Tokens.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace orrindel::kit {

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
    installComboBoxAccessibility();
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    connect(this, &QComboBox::currentTextChanged, this, &ElidedComboBox::updateToolTip);
}

QString ElidedComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
}

void ElidedComboBox::setHelp(const QString& help) {
    help_ = help;
    setAccessibleDescription(help);
    updateToolTip();
}

void ElidedComboBox::showPopup() {
    highlightWithAccent();
    view()->installEventFilter(this);
    QComboBox::showPopup();
    // Qt widens the menu to its longest item, up to the whole screen.
    QWidget* popup = view()->window();
    const QRect area(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    QRect geometry = popup->geometry();
    geometry.setWidth(std::min(geometry.width(), area.width()));
    if (geometry.right() > area.right())
        geometry.moveRight(area.right());
    if (geometry.left() < area.left())
        geometry.moveLeft(area.left());
    popup->setGeometry(geometry);
}

bool ElidedComboBox::eventFilter(QObject* watched, QEvent* event) {
    // Qt's menu lets Escape go on to the window's shortcuts, which take it before the menu sees
    // the key.
    if (watched == view() && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        event->accept();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void ElidedComboBox::highlightWithAccent() {
    // The style draws the menu's marked item in the menus' own palette, not the window's, unless
    // the list says otherwise.
    const Accent accent = accentOf(this);
    QPalette menu = view()->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        menu.setColor(group, QPalette::Highlight, accent.fill().resolve(this));
        menu.setColor(group, QPalette::HighlightedText, accent.onFill().resolve(this));
    }
    view()->setPalette(menu);
}

void ElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style's own mark of the focus is a faint line; the kit's ring takes its place.
    option.state &= ~QStyle::State_HasFocus;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    if (!hasFocus())
        return;
    // Over the box's frame and face: the frame is the window's colour darkened (Fusion's), the
    // face the button's.
    const QColor frame = palette().color(QPalette::Window).darker(140);
    FocusRing::paintInside(painter, QRectF(rect()), Radius::small, this,
                           {frame, palette().color(QPalette::Button)});
}

void ElidedComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void ElidedComboBox::updateToolTip() {
    const bool shortened = shownText() != currentText();
    // Without help, the whole text shows on hover only: a screen reader already reads it as
    // the box's value (and, with no name set, as its name).
    if (help_.isEmpty()) {
        HoverTip::set(this, shortened ? currentText() : QString());
        if (!shortened)
            setToolTip(QString());
        return;
    }
    HoverTip::set(this, QString());
    setToolTip(shortened ? currentText() + QLatin1Char('\n') + help_ : help_);
}

} // namespace orrindel::kit
