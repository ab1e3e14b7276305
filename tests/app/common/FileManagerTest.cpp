// Show in File Manager over the session bus, with a file manager of the test's own on a second
// connection: the call returns before the answer, a failed or missing answer opens the folder, and
// when that fails too the window that asked is told, if it is still there.

#include "app/common/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrindel::testing {
namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";

// A file manager that holds every ShowItems call for this test's files until the test answers
// it. Other tests share the session bus and may ask it to show their own files meanwhile: those
// are refused at once, as by a file manager that can't, and not counted.
class HeldFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    explicit HeldFileManager(QString ours) : ours_(std::move(ours)) {}

    std::vector<QDBusMessage> calls;
    QStringList shown;

  public slots:
    void ShowItems(const QStringList& uris, const QString&) {
        if (uris.size() != 1 || !uris.front().startsWith(ours_)) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("not this test's file"));
            return;
        }
        setDelayedReply(true);
        calls.push_back(message());
        shown = uris;
    }

  private:
    QString ours_;
};

// Waits with events running; a generous deadline for a busy machine.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 30'000);
}

TEST(FileManagerTest, ShowItemsIsAwaitedWithoutBlockingAndAFailureOpensTheFolder) {
    QDBusConnection asker = QDBusConnection::sessionBus();
    if (!asker.isConnected())
        GTEST_SKIP() << "no session bus";
    // This test's files lie in a folder of its own: other tests on the bus ask about theirs.
    const std::string root =
        "/tmp/orrindel-file-manager-test-" + std::to_string(QCoreApplication::applicationPid());
    const auto file = [&root](const char* name) { return root + "/" + name; };
    const auto folder = [&root](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString(root + "/" + name));
    };
    std::vector<QUrl> opened;
    const auto open = [&opened](const QUrl& folder) {
        opened.push_back(folder);
        return true;
    };
    QObject window;
    int failures = 0;
    const auto failed = [&failures] { ++failures; };

    // Nobody serves the name: the folder opens.
    ASSERT_FALSE(asker.interface()->isServiceRegistered(QString::fromLatin1(kService)).value());
    showInFileManager(file("one/a.env"), asker, open, &window, failed);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{folder("one")});
    opened.clear();

    // A file manager on its own connection, which answers only when told.
    QDBusConnection served =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
    HeldFileManager manager(folder("").toString());
    ASSERT_TRUE(served.registerObject(QString::fromLatin1(kPath), &manager,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(served.registerService(QString::fromLatin1(kService)));

    showInFileManager(file("two/b.env"), asker, open, &window, failed);
    // Back before the file manager has even seen the call: nothing waited for it.
    EXPECT_TRUE(manager.calls.empty());
    ASSERT_TRUE(waitFor([&] { return manager.calls.size() == 1; }));
    EXPECT_EQ(manager.shown, QStringList{folder("two/b.env").toString()});
    served.send(manager.calls[0].createReply());

    // Answers arrive in order: once the refusal of the next call has opened its folder, the
    // success before it has been handled, and it opened nothing.
    showInFileManager(file("three/c.env"), asker, open, &window, failed);
    ASSERT_TRUE(waitFor([&] { return manager.calls.size() == 2; }));
    served.send(manager.calls[1].createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no window")));
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{folder("three")});
    opened.clear();

    // A file manager that never answers: the folder opens once the wait is over.
    showInFileManager(file("four/d.env"), asker, open, &window, failed);
    ASSERT_TRUE(waitFor([&] { return manager.calls.size() == 3; }));
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{folder("four")});

    EXPECT_EQ(failures, 0) << "each file was shown or its folder opened";

    // Nothing opens the folder either: the window hears of it, unless it has gone meanwhile.
    const auto cannotOpen = [&opened](const QUrl& folder) {
        opened.push_back(folder);
        return false;
    };
    for (const bool windowStays : {true, false}) {
        opened.clear();
        auto asking = std::make_unique<QObject>();
        showInFileManager(file("five/e.env"), asker, cannotOpen, asking.get(), failed);
        ASSERT_TRUE(waitFor([&] { return manager.calls.size() == (windowStays ? 4u : 5u); }));
        if (!windowStays)
            asking.reset();
        served.send(manager.calls.back().createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no window")));
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        EXPECT_EQ(failures, 1) << (windowStays ? "told" : "told only the window that stayed");
    }

    served.unregisterService(QString::fromLatin1(kService));
    served.unregisterObject(QString::fromLatin1(kPath));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

} // namespace
} // namespace orrindel::testing

#include "FileManagerTest.moc"
