#include "app/accessibility/AtspiChangeGate.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace orrindel::changeGate {

namespace {

using namespace Qt::StringLiterals;

// The window above `window`: its parent, else the one it stands over.
QWindow* above(QWindow* window) {
    return window->parent() ? window->parent() : window->transientParent();
}

bool isWithin(QWindow* window, QWindow* outer) {
    for (QWindow* at = window; at; at = above(at))
        if (at == outer)
            return true;
    return false;
}

// Whether `modal` keeps the keyboard from `window`, as Qt decides it: an application-modal
// window from every window but itself and those within it, a window-modal one from the windows of
// its family (those within any window it stands within). Nothing when `modal` leaves `window`
// to the other modal windows.
std::optional<bool> blocks(QWindow* modal, QWindow* window) {
    if (isWithin(window, modal))
        return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    if (modal->modality() == Qt::WindowModal)
        for (QWindow* at = window; at; at = above(at))
            if (isWithin(modal, at))
                return true;
    return std::nullopt;
}

// Whether a modal window shows that keeps the keyboard from `window`. The latest modal window
// decides first, as Qt asks them from the latest on.
bool keptFromKeyboard(QWindow* window) {
    // Menus and other popups take the keyboard over any window.
    if (window->type() == Qt::Popup)
        return false;
    QWindow* latest = QGuiApplication::modalWindow();
    if (!latest)
        return false;
    if (const std::optional<bool> decided = blocks(latest, window))
        return *decided;
    for (QWindow* other : QGuiApplication::topLevelWindows())
        if (other != latest && other->isVisible() && other->modality() != Qt::NonModal)
            if (blocks(other, window).value_or(false))
                return true;
    return false;
}

atspi::Refusal refused(const QString& why) {
    return atspi::refusal("AccessDenied"_L1, why);
}

// The widget `node` stands for, else the nearest one above it: the list of a row, the menu of a
// menu item, the tab bar of a tab.
QWidget* widgetOf(QAccessibleInterface& node) {
    // Deep enough for any window's tree; a circle of parents ends here too.
    constexpr int kDeepest = 256;
    QAccessibleInterface* at = &node;
    for (int depth = 0; at && depth < kDeepest; ++depth, at = at->parent()) {
        QObject* object = at->object();
        if (object && object->isWidgetType())
            return static_cast<QWidget*>(object);
    }
    return nullptr;
}

// Why the user couldn't reach `node` now: turned off, not showing, or its window kept from the
// keyboard. `readOnlyMatters`: a change to what it holds, which a read-only control refuses too.
std::optional<atspi::Refusal> judge(QAccessibleInterface& node, bool readOnlyMatters) {
    const QAccessible::State state = node.state();
    QObject* object = node.object();
    QWidget* widget = widgetOf(node);
    if (readOnlyMatters && (state.readOnly || (object && object->property("readOnly").toBool())))
        return refused(QStringLiteral("This control can only be read."));
    if (state.disabled || (widget && !widget->isEnabled()))
        return refused(QStringLiteral("This control is turned off."));
    if (state.invisible || (widget && !widget->isVisible()))
        return refused(QStringLiteral("This control isn't showing."));
    QWindow* window = node.window();
    if (widget && widget->window()->windowHandle())
        window = widget->window()->windowHandle();
    if (window && keptFromKeyboard(window))
        return refused(QStringLiteral("This control's window waits until another one closes."));
    return std::nullopt;
}

} // namespace

std::optional<atspi::Refusal> refusal(QAccessibleInterface& node) {
    return judge(node, true);
}

std::optional<atspi::Refusal> useRefusal(QAccessibleInterface& node) {
    return judge(node, false);
}

} // namespace orrindel::changeGate
