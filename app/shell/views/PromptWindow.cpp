/*
 * Keeps the focused window's id in an atomic, written on focus changes and read by id() as decimal
 * text, with 0 read as empty.
 */
#include "app/shell/views/PromptWindow.h"

#include <QGuiApplication>
#include <QWindow>

namespace orrindel {

void PromptWindow::follow() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [this](QWindow* window) {
        // Null when the focus leaves the application: the last id is kept.
        if (window)
            id_.store(static_cast<std::uint64_t>(window->winId()));
    });
}

std::string PromptWindow::id() const {
    auto id = id_.load();
    return id == 0 ? std::string() : std::to_string(id);
}

KeychainPrompts PromptWindow::promptsAbove(std::shared_ptr<PromptWindow> window) {
    return {.allowed = true, .windowId = [window] { return window->id(); }};
}

} // namespace orrindel
