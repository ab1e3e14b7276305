// Symbols drawn once are shown again only where they would come out the same: another name, size,
// colour, pixel ratio or icon theme draws afresh.

#include "kit/SymbolPixmaps.h"
#include "kit/Symbol.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orrindel::kit {
namespace {

// An icon theme of the test's own whose "dialog-password" (the key symbol) is a filled square.
void writeSquareTheme(const QString& root) {
    QDir(root).mkpath(QStringLiteral("square/scalable"));
    QFile index(root + QStringLiteral("/square/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=square\nDirectories=scalable\n\n"
                "[scalable]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    index.close();
    QFile icon(root + QStringLiteral("/square/scalable/dialog-password.svg"));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
               "<rect width='16' height='16' fill='black'/></svg>");
}

TEST(SymbolPixmaps, ShowWhatSymbolPixmapDrawsForEachNameSizeColourRatioAndTheme) {
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    writeSquareTheme(themes.path());
    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(paths + QStringList{themes.path()});
    QIcon::setThemeName(QString());

    struct Case {
        const char* name;
        int size;
        QColor color;
        qreal ratio;
        const char* theme;
    };
    const QColor grey(0x80, 0x80, 0x80);
    const Case cases[] = {
        {"key", 16, grey, 1.0, ""},       {"doc", 16, grey, 1.0, ""},
        {"key", 16, Qt::white, 1.0, ""},  {"key", 16, QColor(0x80, 0x80, 0x80, 0x40), 1.0, ""},
        {"key", 24, grey, 1.0, ""},       {"key", 16, grey, 2.0, ""},
        {"key", 16, grey, 1.0, "square"}, {"key", 16, grey, 1.0, ""},
        {"doc", 16, grey, 1.0, ""},
    };
    SymbolPixmaps drawn;
    for (const Case& c : cases) {
        QIcon::setThemeName(QString::fromLatin1(c.theme));
        const QString name = QString::fromLatin1(c.name);
        const QPixmap shown = drawn.pixmap(name, c.size, c.color, c.ratio);
        const QPixmap fresh = symbolPixmap(name, c.size, c.color, c.ratio);
        EXPECT_EQ(shown.toImage(), fresh.toImage())
            << c.name << " " << c.size << " " << c.color.name(QColor::HexArgb).toStdString() << " "
            << c.ratio << " '" << c.theme << "'";
        EXPECT_EQ(shown.devicePixelRatio(), c.ratio);
    }
    // The theme did draw the key its own way, so the case above could tell.
    QIcon::setThemeName(QStringLiteral("square"));
    const QImage square = symbolPixmap(QStringLiteral("key"), 16, grey, 1.0).toImage();
    QIcon::setThemeName(QString());
    EXPECT_NE(square, symbolPixmap(QStringLiteral("key"), 16, grey, 1.0).toImage());

    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(paths);
}

} // namespace
} // namespace orrindel::kit
