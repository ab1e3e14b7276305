/*
 * Holds the fixed table of accents and turns an accent's optional hex values into colours for
 * light and dark appearance. The named getters index the table by position and preset() searches
 * it by id, so they draw on the same entries. The four colour methods test the values they need
 * and fall back to a system-accent rule when one is absent, which is how the first entry, having
 * none, follows the desktop.
 */
#include "kit/Accent.h"

namespace orrindel::kit {

const std::vector<Accent>& Accent::presets() {
    static const std::vector<Accent> all{
        {"system", "System", std::nullopt, std::nullopt, std::nullopt},
        {"starlight", "Starlight", 0x5B5EEA, 0x6366EB, 0x9A9CFF},
        {"sapphire", "Sapphire", 0x2563EB, 0x366FED, 0x6EA0FF},
        {"tide", "Tide", 0x0E7C7B, 0x1A8382, 0x3CC4C2},
        {"bloom", "Bloom", 0xC23A70, 0xC6487A, 0xF08DB5},
        {"ember", "Ember", 0xB4500E, 0xB95C1F, 0xF2955A},
        {"graphite", "Graphite", 0x555B67, 0x70757F, 0xA3A9B5},
    };
    return all;
}

// The getters rely on the table's order: a row moved or inserted there changes what they return.
const Accent& Accent::system() {
    return presets()[0];
}
const Accent& Accent::starlight() {
    return presets()[1];
}
const Accent& Accent::sapphire() {
    return presets()[2];
}
const Accent& Accent::tide() {
    return presets()[3];
}
const Accent& Accent::bloom() {
    return presets()[4];
}
const Accent& Accent::ember() {
    return presets()[5];
}
const Accent& Accent::graphite() {
    return presets()[6];
}

std::optional<Accent> Accent::preset(const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    for (const Accent& accent : presets()) {
        if (accent.id == *id)
            return accent;
    }
    return std::nullopt;
}

KitColor Accent::fill() const {
    if (!fillHex || !darkFillHex)
        return KitColor::fromRule(KitColor::Rule::systemAccent);
    return DynamicColor{*fillHex, *darkFillHex};
}

KitColor Accent::onFill() const {
    if (fillHex)
        return DynamicColor{0xFFFFFF, 0xFFFFFF};
    return KitColor::fromRule(KitColor::Rule::onFillSystemAccent);
}

KitColor Accent::text() const {
    if (fillHex && darkTextHex)
        return DynamicColor{*fillHex, *darkTextHex};
    return KitColor::fromRule(KitColor::Rule::legibleSystemAccent);
}

KitColor Accent::wash() const {
    // Light appearance takes the dark text colour and dark appearance the dark fill: sapphire
    // gives 0x6EA0FF and 0x366FED.
    if (darkFillHex && darkTextHex)
        return DynamicColor{*darkTextHex, *darkFillHex};
    return KitColor::fromRule(KitColor::Rule::washSystemAccent);
}

} // namespace orrindel::kit
