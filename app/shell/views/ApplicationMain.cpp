/*
 * Runs the desktop process from its first check to the end of the event loop. The instance claim
 * comes first, then the display check, and only then the slower work: fonts, keyring, Qt and the
 * windows. The claim, the environment and the pending backup key are handed to the application
 * object. Locals are destroyed in reverse order, so the order of declarations is also the order of
 * shutdown, with the application object gone before QApplication.
 */
#include "app/shell/views/ApplicationMain.h"

#include "app/accessibility/AtspiGuardInstaller.h"
#include "app/accessibility/KeysInTypedOrder.h"
#include "app/backups/BackupController.h"
#include "app/shell/EndApplication.h"
#include "app/shell/FontConfigWarmUp.h"
#include "app/shell/QuitSignals.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/views/OrrindelApp.h"
#include "app/shell/views/PaintWarmUp.h"
#include "app/shell/views/PromptWindow.h"
#include "app/shell/views/X11ClipboardRelease.h"
#include "core/platform/AppHandOff.h"
#include "core/platform/PrivateFolder.h"
#include "core/store/KeychainStore.h"
#include "core/tool/Environment.h"
#include "core/tool/WriteAll.h"
#include "kit/ListAccessible.h"
#include "kit/MenuButtonAccessible.h"
#include "kit/PlainWidgetAccessible.h"
#include "kit/ScreenReaderEvents.h"
#include "kit/ScrollAreaAccessible.h"

#include <QApplication>

#include <future>
#include <memory>
#include <variant>

extern char** environ;

namespace orrindel {

namespace {

// A variable that is set but empty counts as absent. QT_QPA_PLATFORM counts too, since it can
// choose a platform that needs no display.
bool hasDisplay(const Environment& environment) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        auto found = environment.find(name);
        if (found != environment.end() && !found->second.empty())
            return true;
    }
    return false;
}

} // namespace

int runApplicationProcess(int argc, char** argv, const std::function<void(OrrindelApp&)>& started) {
    Environment environment = environmentFrom(environ);
    if (auto notice = runtimeFolderNotice(environment))
        writeAll(2, "orrindel: " + *notice + "\n");
    // Done before the display check, so a second start without a display can still reach the
    // running application.
    auto outcome = SingleInstance::begin(environment, ownExecutable());
    if (std::holds_alternative<SingleInstance::HandedOver>(outcome))
        return 0;
    if (auto* failed = std::get_if<SingleInstance::Failed>(&outcome)) {
        writeAll(2, "orrindel: " + failed->message + "\n");
        return 1;
    }
    // Checked by hand because QApplication aborts the process when it can't load a platform, which
    // would leave no chance to return a status.
    if (!hasDisplay(environment)) {
        writeAll(2, "orrindel: no display to open the windows on (DISPLAY and WAYLAND_DISPLAY "
                    "are unset).\n");
        return 1;
    }
    // A jthread joins when it is destroyed, so leaving this function waits for the warm-up to end.
    std::jthread fonts = startFontConfigWarmUp();
    // The keyring takes a while to answer a process's first call: the backup key is read on a
    // thread of its own while Qt starts, and the backup controller takes the answer whenever it
    // comes, after the first paint if need be. The keyring's prompts are shown above the window
    // the user works in.
    auto promptWindow = std::make_shared<PromptWindow>();
    std::shared_ptr<SecretStore> store =
        KeychainStore::make(environment, PromptWindow::promptsAbove(promptWindow));
    // The async policy forces a thread; the default one could put the read off until get() and run
    // it on the caller. The lambda holds its own share of the store, which keeps it alive for the
    // read.
    std::shared_future<std::optional<RawItem>> backupKey =
        std::async(std::launch::async, [store] { return BackupController::readKeyItem(*store); });
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orrindel"));
    // Closing the last window must not end the event loop; the process goes on without one.
    QApplication::setQuitOnLastWindowClosed(false);
    kit::installListAccessibility();
    kit::installPlainWidgetAccessibility();
    kit::installMenuButtonAccessibility();
    kit::installScrollAreaAccessibility();
    kit::installScreenReaderEvents();
    AtspiGuardInstaller atspiGuard;
    KeysInTypedOrder keysInTypedOrder;
    // The prompt window object was made before QApplication for the keyring's sake; following
    // starts once Qt is up.
    promptWindow->follow();
    std::jthread warmUp = startPaintWarmUp();
    // The environment and the claim are moved out here, so later lines must not use them. The get
    // can't throw: the other two outcomes have returned above.
    OrrindelApp app(OrrindelApp::Setup{
        .environment = std::move(environment),
        .claim = std::move(std::get<SingleInstance::Claimed>(outcome)),
        .store = store,
        .backupKeyItem = [backupKey] { return backupKey.get(); },
    });
    // Declared after the application object, so it is destroyed first.
    QuitSignals quitSignals(endApplication, {.lastWords = x11ClipboardRelease()});
    app.start();
    if (started)
        started(app);
    application.exec();
    // The event loop's own result is not passed on; once the loop has run, the status is 0.
    return 0;
}

} // namespace orrindel
