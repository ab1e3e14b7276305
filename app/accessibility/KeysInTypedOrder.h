#pragma once

#include <QAccessible>
#include <QObject>

#include <deque>
#include <functional>

class QKeyEvent;

namespace orrindel {

// Keeps the keys a user types in the order they were typed while an accessibility client listens.
// Qt's bridge then holds every key press and release until the accessibility registry has offered
// it to the screen reader, and delivers it only once the answer comes back; but a press that is a
// shortcut (a menu's Alt and letter, Ctrl+C) Qt acts on as it arrives. So a shortcut overtook the
// keys typed just before it: the Alt of Alt+E reached the Edit menu its own E had opened, and a
// menu closes on Alt; a Down typed before it moved in that menu instead of the list. Here Qt
// looks for a shortcut only as it delivers a press: one the bridge holds waits its turn with the
// others (and one the screen reader takes for itself acts on nothing here). One per application,
// on the main thread, after the application object.
class KeysInTypedOrder : public QObject {
  public:
    // `bridgeOn`: whether Qt's accessibility bridge is on (it holds keys only then).
    explicit KeysInTypedOrder(std::function<bool()> bridgeOn = &QAccessible::isActive);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A press that came from the display and has not reached its window yet.
    struct Press {
        int key;
        quint32 scanCode;
        Qt::KeyboardModifiers modifiers;
    };

    // Delivers a press the bridge let through as the bridge delivers those it held.
    class Unheld : public QObject {
      protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    void arrived(const QKeyEvent& press);
    void delivered(const QKeyEvent& press);
    // Whether a press on its way was typed while the Alt now delivered was held down.
    bool typedWithAltDown() const;

    std::function<bool()> bridgeOn_;
    Unheld unheld_;
    // In the order they came: those the bridge holds, and any the screen reader took, which
    // are let go once a press typed after them is delivered.
    std::deque<Press> onTheirWay_;
};

} // namespace orrindel
