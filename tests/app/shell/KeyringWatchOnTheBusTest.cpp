// The watch on the session bus of the test session, in a process where nothing else has set up
// what QtDBus needs for the keyring's signals (as in an application started without an
// accessibility bus, whose bridge would): another program changes the default collection, the
// keyring signals it, and the watch tells.

#include "app/shell/KeyringWatch.h"
#include "app/shell/TimerScheduler.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaType>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace orrindel::testing {
namespace {

constexpr const char* childVariable = "ORRINDEL_KEYRING_WATCH_CHILD";
const QString secrets = QStringLiteral("org.freedesktop.secrets");

// Another program on the session bus: a connection of its own, as the keyring sees it.
class AnotherProgram {
  public:
    AnotherProgram() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name())) {}
    ~AnotherProgram() { QDBusConnection::disconnectFromBus(name()); }

    bool connected() const { return bus_.isConnected(); }

    // The default collection's path; empty when there is none.
    QString defaultCollection() {
        const QDBusMessage reply = bus_.call(
            QDBusMessage::createMethodCall(secrets, QStringLiteral("/org/freedesktop/secrets"),
                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("ReadAlias"))
            << QStringLiteral("default"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusObjectPath>().path();
    }

    QString label(const QString& collection) {
        const QDBusMessage reply = bus_.call(properties(collection, QStringLiteral("Get"))
                                             << collectionInterface() << QStringLiteral("Label"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    // An error's text; empty when the keyring took it.
    QString setLabel(const QString& collection, const QString& label) {
        const QDBusMessage reply = bus_.call(properties(collection, QStringLiteral("Set"))
                                             << collectionInterface() << QStringLiteral("Label")
                                             << QVariant::fromValue(QDBusVariant(label)));
        return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage();
    }

  private:
    static QString name() { return QStringLiteral("another program"); }
    static QString collectionInterface() {
        return QStringLiteral("org.freedesktop.Secret.Collection");
    }
    static QDBusMessage properties(const QString& collection, const QString& method) {
        return QDBusMessage::createMethodCall(
            secrets, collection, QStringLiteral("org.freedesktop.DBus.Properties"), method);
    }

    QDBusConnection bus_;
};

// Runs only in the process the test below starts, where no other test has run before it.
TEST(KeyringWatchOnTheBusChild, Run) {
    if (!qEnvironmentVariableIsSet(childVariable))
        GTEST_SKIP() << "runs only as the child of KeyringWatchOnTheBus";
    ASSERT_FALSE(QMetaType::fromName("QDBusObjectPath").isValid())
        << "the object path's type is registered already, as an accessibility bridge would";

    QDBusConnection session = QDBusConnection::sessionBus();
    ASSERT_TRUE(session.isConnected());
    KeyringWatch watch(session, std::make_shared<TimerScheduler>());
    QSignalSpy told(&watch, &KeyringWatch::changed);
    EXPECT_TRUE(watch.listens());
    // A call on the watch's own connection: the bus has taken what the watch asked of it before
    // it answers, and the keyring is there.
    ASSERT_TRUE(session.interface()->isServiceRegistered(secrets).value())
        << "no keyring on the session bus";

    // Another program renames the default collection and names it back, as a keyring manager
    // could; each is a change the keyring signals.
    AnotherProgram other;
    ASSERT_TRUE(other.connected());
    const QString collection = other.defaultCollection();
    ASSERT_FALSE(collection.isEmpty()) << "the keyring has no default collection";
    const QString label = other.label(collection);
    ASSERT_EQ(other.setLabel(collection, label + QStringLiteral(" (renamed)")), QString());
    EXPECT_EQ(other.setLabel(collection, label), QString());
    EXPECT_EQ(other.label(collection), label);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 60'000))
        << "the watch never told of the keyring's change";
}

TEST(KeyringWatchOnTheBus, TellsAKeyringChangedByAnotherProgramWithoutAnAccessibilityBridge) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeyringWatchOnTheBusChild.*")});
    ASSERT_TRUE(child.waitForFinished(180'000)) << "the child test never ended";
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // Not skipped.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos);
    if (HasFailure())
        ADD_FAILURE() << "the child test said:\n" << output;
}

} // namespace
} // namespace orrindel::testing
