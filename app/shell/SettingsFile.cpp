/*
 * Works out where the settings file lies and opens it as an INI-format QSettings.
 */
#include "app/shell/SettingsFile.h"

#include <QDir>
#include <QStandardPaths>

namespace orrindel {

std::filesystem::path settingsFilePath(bool testNamespace) {
    // The generic location includes no organization or application name, so the folder is added
    // below. It is empty when Qt can't determine one.
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return std::filesystem::path(config.toStdString()) / "Orrindel" /
           (testNamespace ? "Orrindel-test.ini" : "Orrindel.ini");
}

std::unique_ptr<QSettings> openSettings(bool testNamespace) {
    return std::make_unique<QSettings>(QString::fromStdString(settingsFilePath(testNamespace)),
                                       QSettings::IniFormat);
}

} // namespace orrindel
