#pragma once

#include "kit/KitColor.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orrindel::kit {

// The user's accent: the desktop's own (no colours of its own) or a preset with fixed colours.
struct Accent {
    QString id;
    QString name;
    // Fill in light appearance, and also the text colour there.
    std::optional<std::uint32_t> fillHex;
    std::optional<std::uint32_t> darkFillHex;
    std::optional<std::uint32_t> darkTextHex;

    // Filled shapes (prominent buttons, selected chips, the accent badge).
    KitColor fill() const;
    // Text and symbols drawn on `fill`.
    KitColor onFill() const;
    // Accent-coloured text and symbols, legible on the window background.
    KitColor text() const;
    // Tinted backgrounds, used at low opacity.
    KitColor wash() const;

    static const Accent& system();
    static const Accent& starlight();
    static const Accent& sapphire();
    static const Accent& tide();
    static const Accent& bloom();
    static const Accent& ember();
    static const Accent& graphite();
    // The seven choices, in the order the picker shows them (functions, so they are ready even
    // for other files' static initialisation).
    static const std::vector<Accent>& presets();
    // The preset with this id; none for an absent or unknown id.
    static std::optional<Accent> preset(const std::optional<QString>& id);

    bool operator==(const Accent&) const = default;
};

} // namespace orrindel::kit

Q_DECLARE_METATYPE(orrindel::kit::Accent)
