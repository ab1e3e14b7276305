#pragma once

// The screenshot gallery: every window, sheet and state a person should be able to look at,
// drawn in light and dark on the offscreen platform with the Fusion style.
//
// To add scenes for an area, add one file tests/gallery/<Area>Gallery.cpp (it is picked up by the
// build) holding a registrar:
//
//     namespace {
//     const orrindel::gallery::Registrar scenes{{
//         {"main-window", "empty", [](orrindel::gallery::SceneContext& ctx) {
//              auto window = std::make_unique<MainWindow>(...);
//              window->resize(900, 600);
//              return window;
//          }},
//         {"main-window", "with-secrets", ...},
//     }};
//     }
//
// Each scene becomes <out>/<view>-<state>-light.png and -dark.png, linked from <out>/index.html.
// Names are lowercase words joined by '-'. The builder runs once per appearance with the
// application palette already set; the returned widget is themed (accent: the scene's `accent`,
// else the application's fallback), sized to its size hint unless it was resized, shown, and
// grabbed. Run `make gallery` (or build/tests/orrindel_gallery OUT [--only TEXT]).

#include <QSettings>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orrindel::kit {
class AccentStore;
class CorvoTheme;
} // namespace orrindel::kit

namespace orrindel::gallery {

// What a scene is built with: the appearance, and the settings and accent that the window's
// theme reads (a fresh, private settings file for each scene).
struct SceneContext {
    bool dark = false;
    QSettings& settings;
    kit::AccentStore& accentStore;
    kit::CorvoTheme& theme;
};

using Builder = std::function<std::unique_ptr<QWidget>(SceneContext&)>;

struct Scene {
    QString view;
    QString state;
    Builder build;
    // A preset id stored as the user's accent; empty leaves the choice unset (the fallback).
    QString accent = {};
};

// Adds scenes to the gallery when the program starts; define one per file, at namespace scope.
class Registrar {
  public:
    Registrar(std::vector<Scene> scenes);
};

// Every registered scene, in a stable order (by view, then in registration order).
std::vector<Scene> scenes();

// A window-coloured backdrop with a margin around `content`, for components that are not
// windows themselves; `width` fixes the backdrop's width when positive.
std::unique_ptr<QWidget> stage(QWidget* content, int width = -1);
// The same for several components stacked top to bottom.
std::unique_ptr<QWidget> stage(std::initializer_list<QWidget*> contents, int width = -1);

// Gives the keyboard focus, as Tab does, to the control `control` picks once `window` is on
// screen (after its own starting focus): the picture shows the control's focus ring.
void focusOnceShown(QWidget* window, std::function<QWidget*()> control);

} // namespace orrindel::gallery
