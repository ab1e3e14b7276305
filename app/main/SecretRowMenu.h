#pragma once

#include "app/application/AppModel.h"

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace orrindel {

// The context menu of one or several secret rows: copy the names, copy the one text value,
// move to another project, delete.
class SecretRowMenu {
  public:
    // Moves the secrets into the project (a move, not a copy), asking about name clashes.
    using MoveRequest =
        std::function<void(const std::vector<SecretSummary>& secrets, const std::string& project)>;
    using DeleteRequest = std::function<void(const std::vector<SecretSummary>& secrets)>;

    // The projects offered under "Move to": every project that is not already home to all of
    // the secrets, in sidebar order.
    static std::vector<std::string> moveTargets(const AppModel& model,
                                                const std::vector<SecretSummary>& secrets);

    // A new menu for the secrets (never empty), owned by `parent`. Without a move request the
    // "Move to" submenu is shown but unavailable.
    static QMenu* build(AppModel& model, std::vector<SecretSummary> secrets,
                        const MoveRequest& move, const DeleteRequest& remove, QWidget* parent);
};

} // namespace orrindel
