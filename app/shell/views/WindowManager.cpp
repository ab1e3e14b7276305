/*
 * Keeps one entry per id: declare stores a factory, the first open runs it, and later opens show
 * the same widget. Show events seen by the event filter become the shown signal, with the id read
 * back from the object name that open gave the window.
 */
#include "app/shell/views/WindowManager.h"

#include "app/shell/views/CentredOver.h"
#include "app/shell/views/SceneWindow.h"
#include "app/shell/views/WindowInFront.h"

#include <QEvent>
#include <QWidget>

namespace orrindel {

WindowManager::WindowManager(QObject* parent) : QObject(parent) {}

WindowManager::~WindowManager() = default;

void WindowManager::declare(const std::string& id, Make make) {
    // Declaring an id again replaces only the factory; a window already made stays.
    scenes_[id].make = std::move(make);
}

QWidget* WindowManager::open(const std::string& id) {
    auto found = scenes_.find(id);
    if (found == scenes_.end())
        return nullptr;
    Scene& scene = found->second;
    if (!scene.window) {
        scene.window = scene.make();
        scene.window->setObjectName(QString::fromStdString(id));
        scene.window->installEventFilter(this);
    }
    QWidget* window = scene.window.get();
    // Left to itself, the window manager would put it wherever there is room on the screen.
    auto* shaped = qobject_cast<SceneWindow*>(window);
    // Asked before the window is shown, since afterwards it could itself be the answer. A window
    // already visible keeps its place.
    QWidget* over =
        shaped && shaped->opensOverOthers() && !window->isVisible() ? windowInFront() : nullptr;
    if (over)
        window->move(centredOver(*window, *over));
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* WindowManager::window(const std::string& id) const {
    auto found = scenes_.find(id);
    return found == scenes_.end() ? nullptr : found->second.window.get();
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        emit shown(watched->objectName().toStdString());
    return QObject::eventFilter(watched, event);
}

} // namespace orrindel
