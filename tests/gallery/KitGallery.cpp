// The kit's controls in each of their states: buttons, the copy button, badges, chips, the
// accent picker and starting focus.

#include "kit/Accent.h"
#include "kit/AccentPicker.h"
#include "kit/Badge.h"
#include "kit/Chip.h"
#include "kit/ChipLine.h"
#include "kit/CopyButton.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/Environment.h"
#include "kit/GlassButton.h"
#include "kit/StartingFocus.h"
#include "tests/gallery/Gallery.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    // The layout is installed on the holder, so the widgets passed in become its children. Callers
    // hand them over without a parent and do not delete them.
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // Takes any width left over, so the widgets keep to the left at their own size when the stage
    // is wider.
    layout->addStretch();
    return holder;
}

// A button of the role, enabled and disabled.
gallery::Builder buttons(Role role, const QString& title) {
    // The title is copied by the capture. The parameter refers to a temporary QString made from
    // the literal at the call, which is gone long before the builder runs.
    return [role, title](SceneContext&) {
        // One widget can be in only one state, so the button is made twice with the same title and
        // role.
        auto* enabled = kit::CorvoButtonStyle::make(title, role);
        auto* disabled = kit::CorvoButtonStyle::make(title, role);
        disabled->setEnabled(false);
        return stage(row({enabled, disabled}));
    };
}

std::vector<Scene> buttonScenes() {
    // A named vector instead of a returned list, because a scene for each accent preset is
    // appended below.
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
        // The accent's id serves twice, as the scene's name and as the accent it is drawn with.
        // The lambda captures nothing, so it keeps no reference to the loop variable; the accent
        // reaches the buttons through the scene alone.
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

gallery::Builder glassButtons(bool increasedContrast) {
    return [increasedContrast](SceneContext&) {
        // The prominent button is made both enabled and disabled; the regular one is shown enabled
        // only.
        auto* prominent = new kit::GlassButton("Continue", true);
        auto* regular = new kit::GlassButton("Not Now", false);
        auto* disabled = new kit::GlassButton("Continue", true);
        disabled->setEnabled(false);
        auto backdrop = stage(row({prominent, regular, disabled}));
        // Set after staging and on the backdrop, so that the setting is made on the widget that
        // holds all three buttons.
        kit::setIncreasedContrast(backdrop.get(), increasedContrast);
        return backdrop;
    };
}

// Wakes that never come: the gallery shows the moment right after a copy.
gallery::Builder copyButton(bool copied) {
    // The delay used here drops the callback it is given, so nothing can end the copied state
    // later. It still returns a real, non-null handle, as a delay that was truly waiting would.
    return [copied](SceneContext&) {
        // The check mark stays: the gallery never lets the period end.
        kit::Delay still = [](double, std::function<void()>) { return std::make_shared<int>(); };
        auto* value = new QLabel("sk-live-••••••••");
        // The copy action touches no clipboard. It reports success by calling done(true) before it
        // returns, so the copied scene needs neither a wait nor an event loop.
        auto* button = new kit::CopyButton(
            "Copy the value", [](kit::CopyButton::Done done) { done(true); }, still);
        if (copied)
            button->click();
        return stage(row({value, button}));
    };
}

gallery::Builder badges() {
    return [](SceneContext&) {
        using Kind = kit::Badge::Kind;
        // Five badges, each of a different kind, in one row, so their colours can be compared in a
        // single picture.
        return stage(row(
            {new kit::Badge("Neutral", Kind::neutral), new kit::Badge("Accent", Kind::accent),
             new kit::Badge("Verified", Kind::success), new kit::Badge("Expiring", Kind::warning),
             new kit::Badge("Failed", Kind::danger)}));
    };
}

gallery::Builder chips(bool selected, bool removable, const QString& text = "production") {
    return [selected, removable, text](SceneContext&) {
        // Stays empty unless the chip is removable. The function does nothing when it is set,
        // because the gallery needs the look of a removable chip and not the removal.
        std::function<void()> remove;
        if (removable)
            remove = [] {};
        // The text applies to the first chip alone and the second always reads api, so the
        // long-text scene shows a very long chip beside a short one.
        return stage(
            row({new kit::Chip(text, selected, remove), new kit::Chip("api", selected, remove)}));
    };
}

gallery::Builder chipLine(QStringList items, int width) {
    return [items, width](SceneContext&) {
        auto* line = new kit::ChipLine(items, "Tags");
        auto* holder = new QWidget;
        // The width is fixed on the holder and not on the line. The label and the layout's spacing
        // are taken from it first, so a width of 230 leaves the chips noticeably less than 230.
        holder->setFixedWidth(width);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel("Tags:"));
        // The stretch factor of 1 gives the line all the width that the label does not use.
        layout->addWidget(line, 1);
        return stage(holder);
    };
}

// Must stay above kComponents. Objects in one file are initialised from top to bottom, and
// componentScenes copies this list while kComponents is being initialised; defined later, it would
// be read before it was constructed.
const QStringList kFiveTags{"api", "production", "billing", "eu-west", "rotated"};

std::vector<Scene> componentScenes() {
    // The chip-line scenes use the same five tags at 460, 230 and 80, and their names say what
    // should fit. That depends on the font, the label and the tags, so look at these pictures
    // again after changing any of them.
    return {
        {"kit-glass-button", "standard", glassButtons(false)},
        {"kit-glass-button", "increased-contrast", glassButtons(true)},
        {"kit-glass-button", "system-accent", glassButtons(false), "system"},
        {"kit-copy-button", "idle", copyButton(false)},
        {"kit-copy-button", "copied", copyButton(true)},
        {"kit-badge", "kinds", badges()},
        {"kit-badge", "kinds-ember", badges(), "ember"},
        {"kit-chip", "plain", chips(false, false)},
        {"kit-chip", "selected", chips(true, false)},
        {"kit-chip", "removable", chips(false, true)},
        {"kit-chip", "selected-removable", chips(true, true)},
        {"kit-chip", "selected-system-accent", chips(true, false), "system"},
        {"kit-chip", "long-text",
         chips(false, true, "a-very-long-tag-that-is-never-squeezed-or-wrapped")},
        {"kit-chip-line", "all-fit", chipLine(kFiveTags, 460)},
        {"kit-chip-line", "three-and-count", chipLine(kFiveTags, 230)},
        {"kit-chip-line", "count-only", chipLine(kFiveTags, 80)},
        {"kit-chip-line", "empty", chipLine({}, 200)},
    };
}

gallery::Builder accentPicker() {
    // The one builder in this file that reads its context: the picker works on the scene's accent
    // store. The scenes differ in the accent they name: none, two ids, and one that is meant to
    // match no preset.
    return [](SceneContext& ctx) {
        auto* label = new QLabel("Accent color");
        return stage(row({label, new kit::AccentPicker(ctx.accentStore, kit::Accent::presets())}));
    };
}

gallery::Builder startingFocus(bool enabled) {
    return [enabled](SceneContext&) {
        auto* form = new QWidget;
        auto* layout = new QFormLayout(form);
        auto* name = new QLineEdit;
        auto* value = new QLineEdit;
        layout->addRow("Name", name);
        layout->addRow("Value", value);
        // The kit:: is needed, as the plain name would find the builder function around this line.
        // The target is the second field, so focus placed by this call can be told from focus that
        // simply landed on the first.
        kit::startingFocus(value, enabled);
        return stage(form, 320);
    };
}

std::vector<Scene> pickerScenes() {
    return {
        {"kit-accent-picker", "unset", accentPicker()},
        {"kit-accent-picker", "system", accentPicker(), "system"},
        {"kit-accent-picker", "ember", accentPicker(), "ember"},
        {"kit-accent-picker", "unknown-stored-id", accentPicker(), "no-such-accent"},
        {"kit-starting-focus", "value-field", startingFocus(true)},
        {"kit-starting-focus", "disabled", startingFocus(false)},
    };
}

const gallery::Registrar kButtons{buttonScenes()};
const gallery::Registrar kComponents{componentScenes()};
const gallery::Registrar kPicker{pickerScenes()};

} // namespace
