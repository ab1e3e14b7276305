/*
 * Checks small lookups that turn stored text into an icon design or a settings tab, and the
 * building of the support mail link. Text that matches no known name falls back to a default
 * instead of failing.
 */
#include "app/model/AppIcon.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/SupportMail.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orrindel;

namespace {

// No name means the window needs no image of its own: nothing stored, the default design, an
// unknown design, or a known one in the wrong case. Otherwise the design and the appearance make
// the name, so "ember" in the dark gives "DockIcon-ember-dark".
TEST(AppIcon, TheWindowTakesAnImageOnlyForADesignOtherThanTheDefault) {
    struct Case {
        std::optional<QString> stored;
        bool dark;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {std::nullopt, false, std::nullopt},
        {QStringLiteral("starlight"), true, std::nullopt},
        {QStringLiteral("nebula"), false, std::nullopt},
        {QStringLiteral("Ember"), false, std::nullopt},
        {QStringLiteral("ember"), false, QStringLiteral("DockIcon-ember-light")},
        {QStringLiteral("ember"), true, QStringLiteral("DockIcon-ember-dark")},
        {QStringLiteral("graphite"), true, QStringLiteral("DockIcon-graphite-dark")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dockImageName(c.stored, c.dark), c.name)
            << c.stored.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(AppIcon, DesignsKeepTheirOrderNamesAndDefault) {
    QStringList names;
    for (AppIcon icon : allAppIcons)
        names << displayName(icon);
    EXPECT_EQ(names.join(','), "Starlight,Sapphire,Tide,Bloom,Ember,Graphite");
    EXPECT_EQ(appIconOrDefault(QStringLiteral("nebula")), AppIcon::starlight);
    EXPECT_EQ(appIconOrDefault(QStringLiteral("tide")), AppIcon::tide);
    // Unlike dockImageName(), this gives a name for the default design too.
    EXPECT_EQ(imageName(AppIcon::starlight, false), "DockIcon-starlight-light");
}

TEST(SettingsTab, TextThatNamesNoTabOpensGeneral) {
    EXPECT_EQ(settingsTabOrDefault(std::nullopt), SettingsTab::general);
    // The match is exact: "Backups" falls back to general, while "backups" below opens its tab.
    EXPECT_EQ(settingsTabOrDefault(QStringLiteral("Backups")), SettingsTab::general);
    EXPECT_EQ(settingsTabOrDefault(QStringLiteral("updates")), SettingsTab::general);
    EXPECT_EQ(settingsTabOrDefault(QStringLiteral("fileChanges")), SettingsTab::fileChanges);
    EXPECT_EQ(settingsTabOrDefault(QStringLiteral("backups")), SettingsTab::backups);
}

// The query is split while still encoded and the body decoded afterwards, so an encoded "&" or "="
// inside the text can't cut it short.
QString bodyOf(const QUrl& link) {
    return QUrlQuery(link.query(QUrl::FullyEncoded))
        .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
}

TEST(SupportMail, TheBodyStartsWithTwoEmptyLinesThenTheVersionAndTheSystem) {
    QUrl link = supportMailURL(QStringLiteral("1.2"), QStringLiteral("Debian GNU/Linux 12"));
    EXPECT_EQ(link.scheme(), "mailto");
    EXPECT_FALSE(link.path().isEmpty());
    EXPECT_EQ(QUrlQuery(link).queryItemValue(QStringLiteral("subject")), "Orrindel");
    EXPECT_EQ(bodyOf(link), "\n\nOrrindel 1.2, Debian GNU/Linux 12");
    // Looks at the encoded link itself: line breaks have to be %0A and spaces %20, not plus signs.
    EXPECT_TRUE(link.toString(QUrl::FullyEncoded).contains("body=%0A%0AOrrindel%201.2%2C%20"));
}

TEST(SupportMail, AnEmptyVersionKeepsTheSpaceAndDelimitersInTheSystemStayText) {
    QUrl link = supportMailURL(QString(), QStringLiteral("A&B=C #1+2"));
    EXPECT_EQ(bodyOf(link), "\n\nOrrindel , A&B=C #1+2");
    // A bare "&" in the system text would start a third item and a bare "#" would end the query;
    // subject and body stay the only two.
    EXPECT_EQ(QUrlQuery(link.query(QUrl::FullyEncoded)).queryItems().size(), 2);
    EXPECT_FALSE(systemVersionText().isEmpty());
}

} // namespace
