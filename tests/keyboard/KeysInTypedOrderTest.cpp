// Keys reach the main window in the order they were typed while Qt's accessibility bridge holds
// them for a screen reader. A stand-in for the bridge holds each key that comes from the display
// and hands it back, as a key event sent afresh, when the test says the screen reader let it go on,
// as the bridge does. A menu opened with Alt and its letter right after Down waits its turn, and
// then stays open; Alt and a letter never count as Alt alone, which moves the keyboard into the
// menu bar, but Alt tapped before a key still on its way does; keys the screen reader keeps for
// itself (it never lets them go) don't stand in Alt's way later; with nothing held, the menus and
// shortcuts act at once.

#include "app/accessibility/KeysInTypedOrder.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/WebSecretsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace orrindel::testing {
namespace {

// Holds every key press and release that comes from the display, as Qt's bridge does while it
// asks the screen reader, until `letGo` hands the oldest back to its window.
class HeldKeys : public QObject {
  public:
    HeldKeys() { qApp->installEventFilter(this); }
    ~HeldKeys() override { qApp->removeEventFilter(this); }

    std::size_t held() const { return held_.size(); }

    void letGo(std::size_t count = 1) {
        for (; count > 0 && !held_.empty(); --count) {
            auto [window, key] = std::move(held_.front());
            held_.pop_front();
            if (window)
                QCoreApplication::postEvent(window, key.release());
        }
        QApplication::processEvents();
    }
    void letAllGo() { letGo(held_.size()); }
    // The screen reader keeps every key held now for itself, as it does its own commands.
    void takeAll() { held_.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !event->spontaneous() ||
            !watched->isWindowType())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        held_.emplace_back(watched, std::make_unique<QKeyEvent>(
                                        type, key->key(), key->modifiers(), key->nativeScanCode(),
                                        key->nativeVirtualKey(), key->nativeModifiers(),
                                        key->text(), key->isAutoRepeat(), key->count()));
        return true;
    }

  private:
    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held_;
};

class KeysInOrder : public ::testing::Test, protected WebSecretsWindow {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        list->setFocus(Qt::OtherFocusReason);
        list->setCurrentIndex(list->model()->index(0, 0));
        ASSERT_TRUE(eventually([&] { return list->hasFocus(); }));
        QApplication::clipboard()->clear();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }

    QMenu* edit() { return menu("&Edit"); }
    // Keys as the display gives them to the main window; an open menu takes them from there.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyPress(window->windowHandle(), key, modifiers);
    }
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyRelease(window->windowHandle(), key, modifiers);
    }
    // Alt pressed, then E with it, E let go: Alt still down. (A modifier's own press does not
    // hold it yet, its release does.)
    void altAndEHeldDown() {
        press(Qt::Key_Alt);
        press(Qt::Key_E, Qt::AltModifier);
        release(Qt::Key_E, Qt::AltModifier);
    }
    void letGoOfAlt() { release(Qt::Key_Alt, Qt::AltModifier); }
    QString currentRow() { return list->currentIndex().data().toString(); }
    void tap(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(key, modifiers);
        release(key, modifiers);
    }
    // Alt pressed alone and let go.
    void tapAlt() {
        press(Qt::Key_Alt);
        letGoOfAlt();
    }
    // The screen reader takes Alt and a letter typed with it (one of its own commands).
    void screenReaderTakesAltAndALetter(HeldKeys& bridge) {
        press(Qt::Key_Alt);
        tap(Qt::Key_J, Qt::AltModifier);
        letGoOfAlt();
        bridge.takeAll();
    }
    // Alt tapped alone, held and let go: the keyboard goes into the menu bar; Escape takes it back.
    void expectAltAloneEntersTheMenuBar(HeldKeys& bridge) {
        tapAlt();
        bridge.letAllGo();
        EXPECT_TRUE(eventually([&] { return menuBar()->hasFocus(); }))
            << "Alt pressed alone left the keyboard in " << describeFocus();
        tap(Qt::Key_Escape);
        bridge.letAllGo();
        EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
    }
    static std::string describeFocus() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->metaObject()->className() : "nothing";
    }

    // Whether Qt's accessibility bridge is on, holding keys for a screen reader.
    bool bridgeOn = true;
    KeysInTypedOrder keysInTypedOrder{[this] { return bridgeOn; }};
};

TEST_F(KeysInOrder, AMenuOpenedWithAltAndItsLetterRightAfterDownWaitsItsTurnAndStaysOpen) {
    ASSERT_TRUE(edit());
    HeldKeys bridge;
    press(Qt::Key_Down);
    release(Qt::Key_Down);
    altAndEHeldDown();
    letGoOfAlt();
    EXPECT_FALSE(edit()->isVisible()) << "Alt+E acted before the keys typed ahead of it";
    EXPECT_EQ(currentRow(), "API_KEY");

    bridge.letAllGo();
    EXPECT_EQ(currentRow(), "TOKEN") << "Down did not reach the list first";
    ASSERT_TRUE(eventually([&] { return edit()->isVisible(); })) << "the Edit menu is not open";
    // Return, held and let go as well, picks the first item: Copy, of the row Down chose.
    press(Qt::Key_Return);
    release(Qt::Key_Return);
    EXPECT_TRUE(edit()->isVisible()) << "the Edit menu closed by itself";
    bridge.letAllGo();
    EXPECT_TRUE(eventually([] { return QApplication::clipboard()->text() == "TOKEN"; }))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
}

TEST_F(KeysInOrder, AltAndALetterNeverMoveTheKeyboardIntoTheMenuBarAsAltAloneDoes) {
    HeldKeys bridge;
    altAndEHeldDown();
    // The screen reader lets Alt go on, then Alt comes up from the display before it lets E go.
    bridge.letGo();
    letGoOfAlt();
    EXPECT_FALSE(menuBar()->hasFocus()) << "Alt let go moved the keyboard into the menu bar";
    EXPECT_FALSE(menuBar()->activeAction()) << menuBar()->activeAction()->text().toStdString();

    bridge.letAllGo();
    ASSERT_TRUE(eventually([&] { return edit()->isVisible(); })) << "the Edit menu is not open";
    EXPECT_EQ(menuBar()->activeAction(), edit()->menuAction());
    // Escape closes the menu and leaves the menu bar: the keyboard is back in the list.
    for (int step = 0; step < 2 && !list->hasFocus(); ++step) {
        press(Qt::Key_Escape);
        release(Qt::Key_Escape);
        bridge.letAllGo();
    }
    EXPECT_FALSE(edit()->isVisible());
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
}

TEST_F(KeysInOrder, AltAloneMovesTheKeyboardIntoTheMenuBarHeldOrNot) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        std::unique_ptr<HeldKeys> bridge = held ? std::make_unique<HeldKeys>() : nullptr;
        press(Qt::Key_Alt);
        letGoOfAlt();
        if (bridge)
            bridge->letAllGo();
        EXPECT_TRUE(eventually([&] { return menuBar()->hasFocus(); }));
        press(Qt::Key_Escape);
        release(Qt::Key_Escape);
        if (bridge)
            bridge->letAllGo();
        EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
    }
}

// Alt tapped alone and then an arrow, all on their way: Alt was pressed alone, so the keyboard goes
// into the menu bar as Alt comes up, and the arrow moves there, to the next menu. (Keys typed with
// Alt held are no Alt alone: above.)
TEST_F(KeysInOrder, AltTappedAloneBeforeAKeyStillOnItsWayEntersTheMenuBar) {
    HeldKeys bridge;
    tapAlt();
    tap(Qt::Key_Right);
    bridge.letAllGo();
    EXPECT_TRUE(eventually([&] { return menuBar()->hasFocus(); }))
        << "the keyboard is in " << describeFocus();
    EXPECT_TRUE(eventually([&] { return menuBar()->activeAction() == edit()->menuAction(); }))
        << "Right did not move to the Edit menu";
    tap(Qt::Key_Escape);
    bridge.letAllGo();
    EXPECT_TRUE(eventually([&] { return list->hasFocus(); }));
    EXPECT_EQ(currentRow(), "API_KEY");
}

// Keys the screen reader keeps for itself are never delivered. However many it takes (all of
// them for a while, as in its mode that describes each key), Alt pressed alone afterwards still
// moves the keyboard into the menu bar: the Alt and letter it took long before are not taken for
// keys still on their way.
TEST_F(KeysInOrder, AltAloneStillEntersTheMenuBarAfterTheScreenReaderTookManyKeys) {
    HeldKeys bridge;
    screenReaderTakesAltAndALetter(bridge);
    for (int i = 0; i < 200; ++i)
        tap(Qt::Key_Z);
    bridge.takeAll();
    expectAltAloneEntersTheMenuBar(bridge);
}

// Keys the screen reader kept for itself before the bridge went off (no client listens any more)
// are no keys on their way once a client listens again: Alt pressed alone moves the keyboard into
// the menu bar.
TEST_F(KeysInOrder, AltAloneStillEntersTheMenuBarAfterTheBridgeWasOff) {
    {
        HeldKeys bridge;
        screenReaderTakesAltAndALetter(bridge);
    }
    bridgeOn = false;
    tap(Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return currentRow() == "TOKEN"; })) << "Down did not act";
    tap(Qt::Key_Up);
    ASSERT_TRUE(eventually([&] { return currentRow() == "API_KEY"; })) << "Up did not act";
    bridgeOn = true;
    HeldKeys bridge;
    expectAltAloneEntersTheMenuBar(bridge);
}

TEST_F(KeysInOrder, WithNothingHeldAltAndItsLetterOpenTheMenuAtOnce) {
    ASSERT_TRUE(edit());
    altAndEHeldDown();
    EXPECT_TRUE(edit()->isVisible()) << "Alt+E did not open the Edit menu at once";
    letGoOfAlt();
    press(Qt::Key_Return);
    release(Qt::Key_Return);
    EXPECT_TRUE(eventually([] { return QApplication::clipboard()->text() == "API_KEY"; }))
        << QApplication::clipboard()->text().toStdString();
}

} // namespace
} // namespace orrindel::testing
