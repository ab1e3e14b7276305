#include "app/shell/views/ApplicationMain.h"

#include "app/shell/QuitSignals.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/views/OrrindelApp.h"
#include "app/shell/views/PaintWarmUp.h"
#include "core/platform/AppHandOff.h"
#include "core/tool/Environment.h"
#include "core/tool/WriteAll.h"

#include <QApplication>

#include <variant>

extern char** environ;

namespace orrindel {

namespace {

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
    auto outcome = SingleInstance::begin(environment, ownExecutable());
    if (std::holds_alternative<SingleInstance::HandedOver>(outcome))
        return 0;
    if (auto* failed = std::get_if<SingleInstance::Failed>(&outcome)) {
        writeAll(2, "orrindel: " + failed->message + "\n");
        return 1;
    }
    if (!hasDisplay(environment)) {
        writeAll(2, "orrindel: no display to open the windows on (DISPLAY and WAYLAND_DISPLAY "
                    "are unset).\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orrindel"));
    QApplication::setQuitOnLastWindowClosed(false);
    PaintWarmUp warmUp;
    OrrindelApp app(OrrindelApp::Setup{
        .environment = std::move(environment),
        .claim = std::move(std::get<SingleInstance::Claimed>(outcome)),
    });
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    app.start();
    if (started)
        started(app);
    application.exec();
    return 0;
}

} // namespace orrindel
