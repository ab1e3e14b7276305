/*
 * Checks when updates are on and how the controller mirrors its updater. A feed and key that pass
 * updatesEnabled make the controller ask the given factory for an updater; otherwise it has none
 * and its calls do nothing. The updater's signals don't change the controller at once: each report
 * is taken over by a task on the event loop. The tests therefore call settle between a change and
 * the check of its result, and leave it out where they show that nothing has happened yet.
 */
#include "app/shell/UpdateController.h"

#include "app/shell/BuildInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orrindel;

namespace {

// 32 bytes of key, and keys one byte short and long.
const QString key32 = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());
// In base64, 31, 32 and 33 bytes all become 44 characters and differ only in their padding, so the
// length of the text can't tell these keys apart; the decoded bytes have to be counted.
const QString key31 = QString::fromLatin1(QByteArray(31, '\x5a').toBase64());
const QString key33 = QString::fromLatin1(QByteArray(33, '\x5a').toBase64());
const QString feed = QStringLiteral("https://updates.example.org/appcast.xml");

struct EnabledCase {
    const char* what;
    std::optional<QString> feed;
    std::optional<QString> key;
    bool testNamespace;
    bool enabled;
};

TEST(UpdateController, UpdatesAreOnOnlyForAnHttpsFeedAndA32ByteKeyOutsideTheTestNamespace) {
    // QByteArray::fromBase64 by default skips characters outside the alphabet and would still find
    // 32 bytes here, so this key is turned down only if decoding is strict.
    QString broken = key32;
    broken.insert(20, QLatin1Char('\n'));
    // Each row differs from the valid one in a single input, so that input alone turns updates
    // off. The scheme is compared as written: HTTPS in capitals counts as off, although schemes
    // usually ignore case.
    const EnabledCase cases[] = {
        {"valid", feed, key32, false, true},
        {"test namespace", feed, key32, true, false},
        {"no feed", std::nullopt, key32, false, false},
        {"empty feed", QString(), key32, false, false},
        {"http feed", QStringLiteral("http://updates.example.org/appcast.xml"), key32, false,
         false},
        {"upper-case scheme", QStringLiteral("HTTPS://updates.example.org/a.xml"), key32, false,
         false},
        {"no scheme", QStringLiteral("updates.example.org/appcast.xml"), key32, false, false},
        {"not a link", QStringLiteral("https://exa mple.org/%zz"), key32, false, false},
        {"no key", feed, std::nullopt, false, false},
        {"31-byte key", feed, key31, false, false},
        {"33-byte key", feed, key33, false, false},
        {"line break in key", feed, broken, false, false},
        {"not base64", feed, QStringLiteral("this is not base64 at all, not even close!!"), false,
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateController::updatesEnabled(c.feed, c.key, c.testNamespace), c.enabled)
            << c.what;
}

TEST(UpdateController, VersionTextUsesAQuestionMarkForWhatIsMissingOrNotText) {
    QVariantMap both{{buildKey::shortVersion, QStringLiteral("1.4")},
                     {buildKey::buildNumber, QStringLiteral("57")}};
    EXPECT_EQ(UpdateController::versionText(both), "Version 1.4 (57)");
    EXPECT_EQ(UpdateController::versionText({}), "Version ? (?)");
    // A QVariant could turn the number 14 into text, but only a value stored as text counts, so it
    // shows as a question mark just like the absent build number.
    QVariantMap notText{{buildKey::shortVersion, 14}};
    EXPECT_EQ(UpdateController::versionText(notText), "Version ? (?)");
}

// Stands in for the real updater and counts the requested checks. Setting the automatic choice
// emits its signal, while canCheck is a bare field, so a test that changes it has to emit the
// signal itself.
class FakeUpdater : public Updater {
  public:
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override {
        automatic = on;
        emit automaticallyChecksForUpdatesChanged();
    }
    void checkForUpdates() override { ++checks; }

    bool canCheck = true;
    bool automatic = false;
    int checks = 0;
};

// Makes several passes, so a task queued by an earlier task gets its turn as well.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(UpdateController, WhileOffThereIsNoUpdaterAndNothingHappens) {
    bool made = false;
    // The feed and key are valid, so the test namespace alone keeps the factory from being called.
    UpdateController controller(feed, key32, true, [&](const QString&, const QString&) {
        made = true;
        return std::make_unique<FakeUpdater>();
    });
    controller.checkForUpdates();
    controller.setAutomaticallyChecks(true);
    settle();
    EXPECT_FALSE(made);
    EXPECT_FALSE(controller.hasUpdater());
    EXPECT_FALSE(controller.canCheck());
    EXPECT_FALSE(controller.automaticallyChecks());
}

TEST(UpdateController, TheBuildConfiguresNoFeedSoTheApplicationOffersNoUpdates) {
    EXPECT_FALSE(UpdateController::make(false)->hasUpdater());
}

TEST(UpdateController, MirrorsTheUpdaterOnTheMainThreadAfterItReports) {
    // Points into the object the controller owns, so it is valid only as long as the controller
    // lives.
    FakeUpdater* updater = nullptr;
    UpdateController controller(feed, key32, false, [&](const QString& f, const QString& k) {
        EXPECT_EQ(f, feed);
        EXPECT_EQ(k, key32);
        auto made = std::make_unique<FakeUpdater>();
        updater = made.get();
        return made;
    });
    ASSERT_TRUE(controller.hasUpdater());
    EXPECT_FALSE(controller.canCheck()) << "stored by a task of its own, not at once";
    settle();
    EXPECT_TRUE(controller.canCheck());
    EXPECT_FALSE(controller.automaticallyChecks());

    // Created after the first reports have settled, so it counts only the change made next. The
    // choice goes to the fake, whose signal brings it back to the controller as one change.
    QSignalSpy automatic(&controller, &UpdateController::automaticallyChecksChanged);
    controller.setAutomaticallyChecks(true);
    settle();
    EXPECT_TRUE(controller.automaticallyChecks());
    EXPECT_EQ(automatic.count(), 1);

    // Changing the field tells the controller nothing; the signal makes it read the value again in
    // a task.
    updater->canCheck = false;
    emit updater->canCheckForUpdatesChanged();
    settle();
    EXPECT_FALSE(controller.canCheck());

    controller.checkForUpdates();
    // The request reaches the updater directly, without a settle, and even though canCheck is
    // false by now.
    EXPECT_EQ(updater->checks, 1);
}

// The controller's first reports are still waiting as tasks when it goes: the updater goes with
// it, and the tasks, which would read the controller, never run (a sanitizer build sees it).
TEST(UpdateController, AReportWhoseTaskRunsAfterTheControllerIsGoneChangesNothing) {
    // Becomes null by itself when the fake is destroyed, so it can be asked after the controller
    // has gone.
    QPointer<FakeUpdater> updater;
    auto controller =
        std::make_unique<UpdateController>(feed, key32, false, [&](const QString&, const QString&) {
            auto made = std::make_unique<FakeUpdater>();
            // Differs from the controller's initial false, so the waiting report carries a real
            // change.
            made->automatic = true;
            updater = made.get();
            return made;
        });
    ASSERT_TRUE(updater);
    EXPECT_FALSE(controller->canCheck()) << "the report ran at once, not as a task";
    controller.reset();
    EXPECT_TRUE(updater.isNull()) << "the updater outlived its controller";
    // Gives tasks left in the queue their chance to run, now that the controller is gone.
    settle();
}

} // namespace
