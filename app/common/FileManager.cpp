/*
 * Asks the desktop over D-Bus to show a file and falls back to opening its folder. The first
 * overload supplies the session bus and the desktop's URL opener; the second sends the call
 * without waiting. Its reply handler later decides between being done, opening the folder and
 * reporting failure.
 */
#include "app/common/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace orrindel {

namespace {

// How long the file manager may take to answer before its folder is opened instead.
constexpr int kAnswerMilliseconds = 5000;

} // namespace

void showInFileManager(const std::filesystem::path& file, const QObject* receiver,
                       std::function<void()> failed) {
    showInFileManager(
        file, QDBusConnection::sessionBus(),
        [](const QUrl& folder) { return QDesktopServices::openUrl(folder); }, receiver,
        std::move(failed));
}

void showInFileManager(const std::filesystem::path& file, const QDBusConnection& bus,
                       std::function<bool(const QUrl& folder)> openFolder, const QObject* receiver,
                       std::function<void()> failed) {
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The arguments have to match the method's signature: a list of URIs, then a startup id as a
    // string.
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()}
         << QString();
    // The watcher belongs to the application, so an answer that arrives after the window that
    // asked has gone is still handled and freed.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerMilliseconds),
                                                QCoreApplication::instance());
    // The watcher is the context too, not the receiver: the folder is still opened if the window
    // that asked has gone in the meantime.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, openFolder = std::move(openFolder),
                      asker = QPointer<const QObject>(receiver),
                      failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         // The order matters: openFolder runs only when the call failed, which
                         // includes no answer within the 5 seconds, and its own result then
                         // decides whether to go on.
                         if (!done->isError() || openFolder(folder))
                             return;
                         // The pointer turns null when the receiver is destroyed, so the callback
                         // never runs for a window that has gone. A null receiver silences it as
                         // well.
                         if (asker && failed)
                             failed();
                     });
}

QString noFileManagerText() {
    return QStringLiteral("Orrindel couldn't open a file manager.");
}

} // namespace orrindel
