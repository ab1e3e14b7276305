/*
 * Keeps the application's icon in step with the chosen design and with light or dark painting. A
 * change of the setting, the window being shown and a palette change all lead to apply(), which
 * works the icon out afresh.
 */
#include "app/shell/views/WindowIconFollowsChoice.h"

#include "app/common/AppIconArt.h"
#include "app/model/AppIcon.h"
#include "app/model/SettingsStore.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace orrindel {

// The window is also the parent, so this object and its event filter go when the window does.
WindowIconFollowsChoice::WindowIconFollowsChoice(SettingsStore& settings, QWidget* window)
    : QObject(window), settings_(settings), window_(window) {
    window->installEventFilter(this);
    connect(&settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appIconKey))
            apply();
    });
}

bool WindowIconFollowsChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
            apply();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowIconFollowsChoice::apply() {
    auto name = dockImageName(settings_.text(QLatin1String(appIconKey)), paintsDark(window_));
    QIcon image = name ? bundledImage(*name) : QIcon();
    // A design without its image shows the application's own icon, like the default design.
    applied_ = image.isNull() ? QString() : *name;
    // This sets the icon for the whole application, not just the watched window.
    QApplication::setWindowIcon(image.isNull() ? applicationOwnIcon() : image);
}

} // namespace orrindel
