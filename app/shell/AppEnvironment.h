#pragma once

#include "app/model/SettingsStore.h"
#include "app/shell/PamCheck.h"
#include "core/files/FileHistory.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace orrindel {

// Why the application can't start in its namespace; the text is the user's sentence.
class AppEnvironmentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the application keeps its state, decided once at start: the settings file, the folder
// treated as the user's home, and the File History under it. The test namespace
// (ORRINDEL_NAMESPACE exactly "test") keeps its own settings file and works on a home and a
// backup folder in the user's private run-time folder, apart from the user's real files.
struct AppEnvironment {
    using Environment = std::map<std::string, std::string>;

    bool isTestNamespace = false;
    std::shared_ptr<SettingsStore> defaults;
    std::filesystem::path home;
    FileHistory history;
    // The test namespace's backup folder; absent outside it (the controller's own default).
    std::optional<std::filesystem::path> backupFolder;
    // The PAM configuration that checks the owner's password: the system's, except that the
    // test namespace takes its service files from the absolute folder ORRINDEL_TEST_PAM_DIR
    // names, so scripted runs can check a known password.
    PamService passwordService;

    static bool testNamespaceIn(const Environment& environment);
    // "Orrindel.ini" in $XDG_CONFIG_HOME/Orrindel (else ~/.config/Orrindel); the test
    // namespace's "Orrindel-test.ini" beside it.
    static std::filesystem::path settingsFile(const Environment& environment, bool testNamespace);
    // Throws AppEnvironmentError when the test namespace's folders or settings can't be made
    // private to this user.
    static AppEnvironment make(const Environment& environment);
    // The process's environment, made on first use from the process environment; a failure
    // stops the process with its sentence.
    static const AppEnvironment& current();
};

// The process environment as a map.
AppEnvironment::Environment processEnvironment();

} // namespace orrindel
