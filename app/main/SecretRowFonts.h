#pragma once

#include <QFont>

namespace orrindel {

// The fonts a secret row is drawn in and the heights of its lines, made from the list's font.
// Every row of a list shares them: made once, they spare each row's measuring and painting a new
// font and the shaping of a text to learn a height.
struct SecretRowFonts {
    // What they were made from: the list's font and the system's fixed-pitch font.
    QFont base;
    QFont fixed;
    // The name: the fixed-pitch font at the list's size.
    QFont name;
    // The second line and the "Overrides shared" capsule.
    QFont caption;
    int nameHeight = 0;
    // The second line's height.
    int captionHeight = 0;
    // The tags' line, as the kit's chip line measures it.
    int tagLineHeight = 0;

    static SecretRowFonts madeFrom(const QFont& base);
    // Whether these are the fonts `base` makes now.
    bool follow(const QFont& base) const;
};

} // namespace orrindel
