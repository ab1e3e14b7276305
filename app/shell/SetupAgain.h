#pragma once

#include <QString>

#include <functional>
#include <string>

namespace orrindel {

class AppModel;

// "Show Setup Again", offered by the General settings and the Setup menu: allowed only while
// setup is not shown and nothing is open that it would cover.
struct SetupAgainRow {
    QString subtitle;
    bool enabled = false;
    bool operator==(const SetupAgainRow&) const = default;
};

SetupAgainRow setupAgainRow(bool showsOnboarding, bool hasOpenWork, bool restoreConflictWaits);
SetupAgainRow setupAgainRow(const AppModel& model);

// Starts the guided setup again and opens its window.
void showSetupAgain(AppModel& model, const std::function<void(const std::string& id)>& openWindow);

} // namespace orrindel
