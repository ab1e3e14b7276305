/*
 * Checks how IniSettingsStore reads booleans and text from an INI file in a temporary folder, and
 * that its writes are stored and announced. Tests of reading write the file before they open a
 * store on it.
 */
#include "app/shell/IniSettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orrindel {
namespace {

class SettingsStoreFile : public ::testing::Test {
  protected:
    QString file() const { return folder.filePath("settings.ini"); }
    // `out` closes the file when it goes out of scope, so the text is complete before a store
    // opens it.
    void writeFile(const QByteArray& text) {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }
    QTemporaryDir folder;
};

TEST_F(SettingsStoreFile, BooleansReadBackFromTheirText) {
    // Only the exact text "true", quoted or not, reads as true; other case, 1, an empty value and
    // a missing key all read as false.
    writeFile("[General]\na=true\nb=\"true\"\nc=false\nd=TRUE\ne=1\nf=\n");
    IniSettingsStore settings(file());
    EXPECT_TRUE(settings.boolean("a"));
    EXPECT_TRUE(settings.boolean("b"));
    EXPECT_FALSE(settings.boolean("c"));
    EXPECT_FALSE(settings.boolean("d"));
    EXPECT_FALSE(settings.boolean("e"));
    EXPECT_FALSE(settings.boolean("f"));
    EXPECT_FALSE(settings.boolean("missing"));
}

TEST_F(SettingsStoreFile, WritesReachTheFileAtOnceAndAreAnnounced) {
    IniSettingsStore settings(file());
    std::vector<QString> keys;
    QObject::connect(&settings, &SettingsStore::changed,
                     [&](const QString& key) { keys.push_back(key); });
    settings.setBoolean("flag", true);
    settings.setText("kind", "firstMac");
    // The flag is already true, yet writing it again is announced again, as is the removal below.
    settings.setBoolean("flag", true);
    settings.setOptionalText("kind", std::nullopt);
    EXPECT_EQ(keys, (std::vector<QString>{"flag", "kind", "flag", "kind"}));

    // Opened while the first store still exists, so the writes can't wait for its destruction.
    IniSettingsStore other(file());
    EXPECT_TRUE(other.boolean("flag"));
    EXPECT_FALSE(other.text("kind"));
}

TEST_F(SettingsStoreFile, TextIsOnlyStoredText) {
    writeFile("[General]\nname=web\nlist=a, b\n");
    IniSettingsStore settings(file());
    EXPECT_EQ(settings.text("name"), "web");
    EXPECT_FALSE(settings.text("list")) << "a list is not one text";
    EXPECT_FALSE(settings.text("missing"));
}

} // namespace
} // namespace orrindel
