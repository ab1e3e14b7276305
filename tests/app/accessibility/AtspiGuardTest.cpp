// The guard takes the place of Qt's accessibility bridge on the accessibility connection once
// accessibility comes on, answers what the bridge can't take, hands it the rest, and gives the
// place back when it ends. A bridge of the test's own stands in for Qt's, on a connection named
// as Qt names its own, over the session bus; another connection asks as a screen reader does.

#include "app/accessibility/AtspiGuardInstaller.h"
#include "app/accessibility/AtspiObjectReference.h"
#include "kit/ListAccessible.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orrindel::testing {
namespace {

const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");

// Answers every request it is handed with the same text, and notes what it was handed; as Qt's
// bridge does, it keeps the application's Id that a Set hands it, and answers that Set with
// nothing.
class StandInBridge : public QDBusVirtualObject {
  public:
    QStringList handed;
    int applicationId = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        handed << message.member();
        if (message.member() == QStringLiteral("Set")) {
            applicationId = message.arguments().value(2).value<QDBusVariant>().variant().toInt();
            return true;
        }
        connection.send(message.createReply(QStringLiteral("from the bridge")));
        return true;
    }
};

// Waits with events running; a generous deadline for a busy machine.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 30'000);
}

QString pathOf(QObject* object) {
    return kObjects + QLatin1Char('/') +
           QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(object)));
}

class AtspiGuardOnTheBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        kit::installListAccessibility();
        served = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("a11y"));
        ASSERT_TRUE(served.isConnected());
        ASSERT_TRUE(served.registerVirtualObject(kObjects, &bridge, QDBusConnection::SubPath));
        list.setModel(new QStringListModel({"alpha", "beta", "gamma"}, &list));
    }
    void TearDown() override {
        served.unregisterObject(kObjects);
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
    }

    // A screen reader's request, over a connection of its own; events run meanwhile, so the
    // guard on this thread can answer.
    QDBusMessage ask(const QString& path, const char* interface, const char* member,
                     const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(served.baseService(), path,
                                                           QString::fromLatin1(interface),
                                                           QString::fromLatin1(member));
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 30'000);
    }

    QDBusConnection served{QString()};
    StandInBridge bridge;
    QListView list;
    QLineEdit field{QStringLiteral("abc def")};
};

TEST_F(AtspiGuardOnTheBus, TakesTheBridgesPlaceWhenAccessibilityComesOnAndGivesItBack) {
    {
        AtspiGuardInstaller installer;
        EXPECT_FALSE(installer.guarding()) << "accessibility is off";
        installer.accessibilityActiveChanged(true);
        ASSERT_TRUE(waitFor([&] { return installer.guarding(); }));

        const QString table = pathOf(&list);
        QDBusMessage answer = ask(table, "org.a11y.atspi.Table", "GetRowExtentAt", {-1, -1});
        EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        EXPECT_TRUE(bridge.handed.isEmpty()) << "the bridge was handed a cell that isn't there";

        answer = ask(table, "org.a11y.atspi.Table", "GetRowExtentAt", {2, 0});
        EXPECT_EQ(answer.arguments(), QVariantList{QStringLiteral("from the bridge")});
        EXPECT_EQ(bridge.handed, QStringList{QStringLiteral("GetRowExtentAt")});

        answer = ask(table, "org.a11y.atspi.Accessible", "GetChildAtIndex", {3});
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
        AtspiObjectReference none;
        qvariant_cast<QDBusArgument>(answer.arguments().value(0)) >> none;
        EXPECT_EQ(none.path.path(), QStringLiteral("/org/a11y/atspi/null"));

        answer = ask(pathOf(&field), "org.a11y.atspi.Text", "GetTextAtOffset", {7, 1u});
        EXPECT_EQ(answer.arguments(), (QVariantList{QStringLiteral("def"), 4, 7}));

        // A run of attributes goes over the bus as the interface names it: a{ss}, start, end.
        answer = ask(pathOf(&field), "org.a11y.atspi.Text", "GetAttributeRun", {3, false});
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
        EXPECT_EQ(answer.signature(), QStringLiteral("a{ss}ii"));
        EXPECT_EQ(answer.arguments().mid(1), (QVariantList{0, 7}));

        answer = ask(kObjects + QStringLiteral("/1"), "org.a11y.atspi.Accessible", "GetRole", {});
        EXPECT_EQ(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"));
        EXPECT_EQ(bridge.handed.size(), 1);
    }
    EXPECT_EQ(served.objectRegisteredAt(kObjects), &bridge);
    EXPECT_EQ(ask(pathOf(&list), "org.a11y.atspi.Table", "GetRowExtentAt", {-1, -1}).arguments(),
              QVariantList{QStringLiteral("from the bridge")});
}

// The accessibility registry gives the application its Id as it registers it, and waits for the
// answer; Qt's bridge keeps the Id and never answers.
TEST_F(AtspiGuardOnTheBus, TheApplicationsIdIsKeptAndAnswered) {
    AtspiGuardInstaller installer;
    installer.accessibilityActiveChanged(true);
    ASSERT_TRUE(waitFor([&] { return installer.guarding(); }));
    const QDBusMessage answer =
        ask(kObjects + QStringLiteral("/root"), "org.freedesktop.DBus.Properties", "Set",
            {QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("Id"),
             QVariant::fromValue(QDBusVariant(17))});
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)
        << answer.errorName().toStdString() << ": " << answer.errorMessage().toStdString();
    EXPECT_TRUE(answer.arguments().isEmpty());
    EXPECT_EQ(bridge.handed, QStringList{QStringLiteral("Set")});
    EXPECT_EQ(bridge.applicationId, 17);
}

} // namespace
} // namespace orrindel::testing
