/*
 * Decides where the application keeps its settings, home, history and backups, working from a map
 * of environment variables. The namespace is settled first, because the settings path depends on
 * it. An ordinary start then uses the user's real home, while a test start must first secure a
 * private folder and places everything but its settings there. Problems found on the test path are
 * thrown, and the process-wide accessor turns them into a message and an exit.
 */
#include "app/shell/AppEnvironment.h"

#include "app/shell/IniSettingsStore.h"
#include "core/platform/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace orrindel {
namespace {

// A variable set to the empty string counts as unset, so callers fall through to their defaults.
std::optional<std::string> lookUp(const AppEnvironment::Environment& environment,
                                  const char* name) {
    auto found = environment.find(name);
    if (found == environment.end() || found->second.empty())
        return std::nullopt;
    return found->second;
}

std::filesystem::path userHome(const AppEnvironment::Environment& environment) {
    if (auto home = lookUp(environment, "HOME"))
        return *home;
    // Without a usable HOME, the account database is asked for the real user's folder; the root
    // folder is the last resort.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string cannotStart(const std::string& reason) {
    return "Orrindel can't start in the test namespace: " + reason + ".";
}

} // namespace

bool AppEnvironment::testNamespaceIn(const Environment& environment) {
    auto found = environment.find("ORRINDEL_NAMESPACE");
    return found != environment.end() && found->second == "test";
}

std::filesystem::path AppEnvironment::settingsFile(const Environment& environment,
                                                   bool testNamespace) {
    auto config = lookUp(environment, "XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored: with "conf" and HOME "/home/u", the folder is
    // "/home/u/.config".
    std::filesystem::path folder = config && std::filesystem::path(*config).is_absolute()
                                       ? std::filesystem::path(*config)
                                       : userHome(environment) / ".config";
    return folder / "Orrindel" / (testNamespace ? "Orrindel-test.ini" : "Orrindel.ini");
}

AppEnvironment AppEnvironment::make(const Environment& environment) {
    AppEnvironment made;
    made.isTestNamespace = testNamespaceIn(environment);
    const auto file = settingsFile(environment, made.isTestNamespace);
    if (made.isTestNamespace) {
        const QString folder = QString::fromStdString(file.parent_path().string());
        // A settings file that already exists but is read-only stops the test start here, before a
        // store is opened on it. A missing file is fine once its folder exists.
        QFileInfo existing(QString::fromStdString(file.string()));
        if (!QDir().mkpath(folder) || (existing.exists() && !existing.isWritable()))
            throw AppEnvironmentError(
                cannotStart("the settings suite " + file.string() + " couldn't be created"));
    }
    made.defaults = std::make_shared<IniSettingsStore>(QString::fromStdString(file.string()));

    if (!made.isTestNamespace) {
        made.home = userHome(environment);
        made.history = FileHistory::atHome(made.home, lookUp(environment, "XDG_DATA_HOME"));
        return made;
    }
    // The temporary folder may be shared between users: use it only once it is ours alone.
    const auto privateFolder = runtimeFolder(environment);
    // This must succeed before any path below the folder is handed out; a returned problem becomes
    // the reason in the error.
    if (auto problem = ensurePrivateFolder(privateFolder))
        throw AppEnvironmentError(cannotStart(*problem));
    made.home = privateFolder / "Orrindel Test Home";
    // XDG_DATA_HOME is deliberately not passed on here, so a value meant for the real user can't
    // steer the test history.
    made.history = FileHistory::atHome(made.home, std::nullopt);
    made.backupFolder = privateFolder / "Orrindel Test Backups";
    if (auto pam = lookUp(environment, "ORRINDEL_TEST_PAM_DIR");
        pam && std::filesystem::path(*pam).is_absolute())
        made.passwordService.confdir = *pam;
    return made;
}

const AppEnvironment& AppEnvironment::current() {
    // Built by the first caller and shared by later ones; the language makes concurrent first
    // calls wait for that one initialisation.
    static const AppEnvironment environment = [] {
        try {
            return make(processEnvironment());
        } catch (const AppEnvironmentError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            // _Exit skips static destructors and atexit handlers.
            std::_Exit(1);
        }
    }();
    return environment;
}

AppEnvironment::Environment processEnvironment() {
    AppEnvironment::Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        // Splits at the first equals sign, so "A=b=c" gives "A" the value "b=c". Entries without
        // one are skipped, and emplace keeps the first of duplicate names.
        if (auto equals = text.find('='); equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

} // namespace orrindel
