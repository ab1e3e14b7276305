// How the watch tells of the keyring's signals: a burst once it has settled, and twice more a
// little later, as a keyring that tells of a database before it has finished opening it needs.
// The signals are handed to the slot the watch connects for them, by name, as QtDBus calls it.

#include "app/shell/KeyringWatch.h"

#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// A bus of nothing: no Secret Service starts or signals on it, only the test does.
QDBusConnection noBus() {
    return QDBusConnection(QStringLiteral("no bus"));
}

void signalCollection(KeyringWatch& watch) {
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &watch, "noteCollection",
        Q_ARG(QDBusObjectPath,
              QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/db")))));
}

TEST(KeyringWatch, ABurstIsToldOnceSettledAndTwiceMoreALittleLater) {
    KeyringWatch watch(noBus());
    QSignalSpy told(&watch, &KeyringWatch::changed);
    for (int signal = 0; signal < 3; ++signal)
        signalCollection(watch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 30'000)) << "never told";
    EXPECT_EQ(told.count(), 1) << "a burst is told once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() >= 3; }, 30'000))
        << "told " << told.count() << " times, not once and twice more";
}

} // namespace
} // namespace orrindel::testing
