// Every symbol the windows name draws a picture of its own, never the question mark that stands
// in for an unknown name, with or without the desktop's icon theme.

#include "kit/Symbol.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// Size, colour and pixel ratio are fixed, so two images from here differ only when the pictures
// themselves do.
QImage drawn(const QString& name) {
    return symbolPixmap(name, 16, Qt::black, 1.0).toImage();
}

TEST(Symbol, EveryNamedSymbolHasItsOwnPicture) {
    const QImage unknown = drawn(QStringLiteral("no.such.symbol"));
    const char* names[] = {"number",
                           "folder",
                           "person.2",
                           "folder.badge.plus",
                           "arrow.up.arrow.down",
                           "doc",
                           "trash",
                           "plus",
                           "key",
                           "doc.on.doc",
                           "checkmark",
                           "gearshape",
                           "externaldrive",
                           "clock.arrow.circlepath",
                           "eye",
                           "eye.slash",
                           "lock",
                           "key.fill",
                           "key.icloud",
                           "tray",
                           "magnifyingglass",
                           "xmark",
                           "minus.circle",
                           "chevron.right",
                           "info.circle",
                           "info.circle.fill",
                           "exclamationmark.triangle.fill",
                           "xmark.octagon.fill",
                           "checkmark.circle.fill",
                           "icloud.and.arrow.down",
                           "doc.badge.plus",
                           "square.stack",
                           "sparkles",
                           "terminal",
                           "circle"};
    // The theme name belongs to the whole process, so it is kept here and put back for the tests
    // that run after this one.
    const QString theme = QIcon::themeName();
    // An empty name makes Qt fall back to the platform's own theme; the second name belongs to no
    // theme, so the symbols must come out without its icons.
    for (const QString& themeName : {QString(), QStringLiteral("no-such-theme")}) {
        QIcon::setThemeName(themeName);
        for (const char* name : names) {
            const QImage image = drawn(QString::fromLatin1(name));
            EXPECT_FALSE(image.isNull()) << name;
            EXPECT_NE(image, unknown) << name;
        }
    }
    // The EXPECT checks above don't leave the test when they fail, so this line is reached then
    // too.
    QIcon::setThemeName(theme);
}

} // namespace
} // namespace orrindel::kit
