// The kit's components in each of their states.

#include "kit/Accent.h"
#include "kit/CorvoButtonStyle.h"
#include "tests/gallery/Gallery.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

using namespace orrindel;
using gallery::Scene;
using gallery::SceneContext;
using gallery::stage;
using Role = kit::CorvoButtonStyle::Role;

// A row of widgets side by side.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return holder;
}

// A button of the role, enabled and disabled.
gallery::Builder buttons(Role role, const QString& title) {
    return [role, title](SceneContext&) {
        auto* enabled = kit::CorvoButtonStyle::make(title, role);
        auto* disabled = kit::CorvoButtonStyle::make(title, role);
        disabled->setEnabled(false);
        return stage(row({enabled, disabled}));
    };
}

std::vector<Scene> buttonScenes() {
    std::vector<Scene> scenes{
        {"kit-button", "primary", buttons(Role::primary, "Save")},
        {"kit-button", "secondary", buttons(Role::secondary, "Cancel")},
        {"kit-button", "tertiary", buttons(Role::tertiary, "Show Details")},
        {"kit-button", "destructive", buttons(Role::destructive, "Delete")},
        {"kit-button", "destructive-outlined", buttons(Role::destructiveOutlined, "Delete")},
        {"kit-button", "destructive-plain", buttons(Role::destructivePlain, "Remove")},
    };
    // The accent changes the look of the primary and tertiary buttons only.
    for (const kit::Accent& accent : kit::Accent::presets()) {
        scenes.push_back(
            {"kit-button-accent", accent.id,
             [](SceneContext&) {
                 return stage(row({kit::CorvoButtonStyle::make("Save", Role::primary),
                                   kit::CorvoButtonStyle::make("Show Details", Role::tertiary)}));
             },
             accent.id});
    }
    return scenes;
}

const gallery::Registrar kButtons{buttonScenes()};

} // namespace
