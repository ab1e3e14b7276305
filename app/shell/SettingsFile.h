#pragma once

#include <QSettings>

#include <filesystem>
#include <memory>

namespace orrindel {

// The application's settings file: "Orrindel.ini" in $XDG_CONFIG_HOME/Orrindel (else
// ~/.config/Orrindel); the test namespace keeps its own "Orrindel-test.ini" beside it.
std::filesystem::path settingsFilePath(bool testNamespace);
std::unique_ptr<QSettings> openSettings(bool testNamespace);

} // namespace orrindel
