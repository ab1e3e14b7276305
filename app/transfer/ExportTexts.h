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

// "git -C '<folder>' --literal-pathspecs rm --cached -- '<path>'", each part quoted for the user's
// shell so that the command shows every character of the paths and runs as it is shown
// (visiblyQuoted). Git takes the path as the file's name, never as a pattern or pathspec magic
// (":(icase)A/.env" names that folder, not A/.env), as the tracked-file check asks about it;
// unlike a ":(literal)" prefix, the option also refuses to run under GIT_ICASE_PATHSPECS rather
// than untrack a file whose name differs in case.
std::string untrackCommand(const std::string& folder, const std::string& path);

// A .gitignore rule as the sheet and its notices show it: as it is written, its own backslashes
// included, with only what can't be shown escaped.
std::string shownRule(const std::string& rule);

} // namespace orrindel::ExportTexts
