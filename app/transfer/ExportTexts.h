#pragma once

#include "core/files/ExportPlan.h"

#include <string>

namespace orrindel::ExportTexts {

inline constexpr const char* changedSinceOpened =
    "This changed since you opened it. Check it and export again.";

// What follows a left-out name in the Export sheet: " (file secret)" and the like.
std::string omissionReason(ExportOmission::Reason reason);

// The count text of a plan's keys: "1 key", "3 keys".
std::string keyCount(const ExportPlan& plan);

// "git -C '<folder>' rm --cached -- '<path>'", each part quoted for the user's shell so that the
// command shows every character of the paths and runs as it is shown (visiblyQuoted).
std::string untrackCommand(const std::string& folder, const std::string& path);

} // namespace orrindel::ExportTexts
