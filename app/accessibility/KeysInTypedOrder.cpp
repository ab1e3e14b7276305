#include "app/accessibility/KeysInTypedOrder.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace orrindel {

namespace {

// More than a user types ahead of a screen reader's answers: the oldest are forgotten.
constexpr std::size_t kMostOnTheirWay = 64;

bool isAlt(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Meta;
}

} // namespace

KeysInTypedOrder::KeysInTypedOrder(std::function<bool()> bridgeOn)
    : bridgeOn_(std::move(bridgeOn)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeysInTypedOrder::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!bridgeOn_()) {
        onTheirWay_.clear();
        return false;
    }
    const auto& key = *static_cast<const QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        // The bridge hands a press back to the window it came to.
        if (!event->spontaneous() && watched->isWindowType())
            delivered(key);
        return false;
    }
    if (event->spontaneous() && watched->isWindowType()) {
        // As a press arrives from the display, Qt first asks its window whether it takes the key
        // itself, and only when nothing does, looks for a shortcut. Taken here, the press goes on
        // to the window as a key; as the bridge (or Unheld) delivers it to a widget, Qt asks again
        // and then looks for the shortcut.
        arrived(key);
        watched->installEventFilter(&unheld_);
        event->accept();
        return true;
    }
    // Qt's menu bar, watching the window, takes an Alt press delivered there for the start of
    // Alt pressed alone, which moves the keyboard into the menu bar once Alt comes up with no key
    // between. But it sees Alt's release as it comes from the display, before the keys typed
    // with Alt held that are still on their way: with such keys, Alt is not pressed alone, and
    // the menu bar does not hear of it. Keys typed once Alt was up leave it alone: the menu bar
    // then hears its release as the bridge delivers it, before them.
    const bool window = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    return window && !event->spontaneous() && isAlt(key.key()) && typedWithAltDown();
}

bool KeysInTypedOrder::typedWithAltDown() const {
    // Those on their way came after the Alt being delivered. (Alt itself, pressed again, tells
    // nothing: its press reports Alt held, however it was.)
    return std::any_of(onTheirWay_.begin(), onTheirWay_.end(), [](const Press& press) {
        return !isAlt(press.key) && press.modifiers.testFlag(Qt::AltModifier);
    });
}

void KeysInTypedOrder::arrived(const QKeyEvent& press) {
    if (onTheirWay_.size() == kMostOnTheirWay)
        onTheirWay_.pop_front();
    onTheirWay_.push_back({press.key(), press.nativeScanCode(), press.modifiers()});
}

void KeysInTypedOrder::delivered(const QKeyEvent& press) {
    const auto found = std::find_if(onTheirWay_.begin(), onTheirWay_.end(), [&](const Press& p) {
        return p.key == press.key() && p.scanCode == press.nativeScanCode();
    });
    // Those before it are the screen reader's.
    if (found != onTheirWay_.end())
        onTheirWay_.erase(onTheirWay_.begin(), std::next(found));
}

bool KeysInTypedOrder::Unheld::eventFilter(QObject* watched, QEvent* event) {
    // Only a press no filter of the application held reaches the window's own filters.
    if (event->type() != QEvent::KeyPress || !event->spontaneous())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Sent, not spontaneous, as the bridge hands back a press it held: Qt then looks for a
    // shortcut before the focused widget takes the key.
    QKeyEvent delivered(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                        key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                        key->isAutoRepeat(), key->count(), key->device());
    delivered.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(watched, &delivered);
    event->setAccepted(delivered.isAccepted());
    return true;
}

} // namespace orrindel
