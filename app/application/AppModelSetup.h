#pragma once

#include "app/model/Announcer.h"
#include "app/model/AppClock.h"
#include "app/model/Authenticator.h"
#include "app/model/Clipboard.h"
#include "app/model/Panels.h"
#include "app/model/Scheduler.h"
#include "app/model/SettingsStore.h"
#include "core/files/EnvFileWriter.h"
#include "core/files/FileHistory.h"
#include "core/files/GitRunner.h"
#include "core/files/ShellPath.h"
#include "core/store/SecretStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orrindel {

// What the application gives the model. The store, the settings and every service are required:
// the shell hands in the system's, tests their fakes, and construction throws
// std::invalid_argument without one.
struct AppModelSetup {
    std::shared_ptr<SecretStore> store;
    FileHistory history;
    // The environment's settings; must outlive the model.
    SettingsStore* defaults = nullptr;
    std::filesystem::path home;
    // The test namespace has no login-shell runner.
    bool testNamespace = false;
    // Empty: the freedesktop Trash of the user's data folder.
    EnvFileWriter::Trash trashFile;
    // Empty: the git program.
    GitRunner gitRunner;
    // Runs the login shell for the PATH check, from background work. Empty: the login shell
    // as a process, and none in the test namespace.
    ShellPath::Runner shellPathRunner;
    // The application's executable, which the command link leads to. Empty: none is known.
    std::optional<std::filesystem::path> executable;
    std::shared_ptr<AppClock> clock;
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<Authenticator> authenticator;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<Announcer> announcer;
    std::shared_ptr<Panels> panels;
    // Deadlines of the idle lock and of clearing a copied value, on the boot-time clock
    // that `clock` reads. Empty: `scheduler`.
    std::shared_ptr<Scheduler> deadlineScheduler;
    // The login shell of this process's user. Empty: none is known.
    std::function<std::optional<std::string>()> loginShell;
};

} // namespace orrindel
