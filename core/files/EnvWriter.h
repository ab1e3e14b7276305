#pragma once

#include "core/files/ExportPlan.h"
#include "core/store/Date.h"
#include "core/store/ResolvedVariable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel::EnvWriter {

// Characters that may stand unquoted in a written value.
inline constexpr std::string_view safeCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./:@+,=%";

struct Rendered {
    std::string text;
    ExportPlan plan;
};

// The text of a .env (values) or .env.example (example) file for a project's variables. A value
// is written only when it reads back unchanged; every other variable becomes a comment telling
// the user to run through kelto. The date in the header is the day in the given time zone (an
// IANA identifier such as "Europe/Berlin").
Rendered render(const std::vector<ResolvedVariable>& variables, std::string_view project,
                EnvExportKind kind, Date date, std::string_view timeZone);
// The same operation under the name the command-line tool's example export uses.
inline Rendered renderBody(const std::vector<ResolvedVariable>& variables, std::string_view project,
                           EnvExportKind kind, Date date, std::string_view timeZone) {
    return render(variables, project, kind, date, timeZone);
}

// The identifier of this computer's time zone.
std::string currentTimeZone();

// "1 key", otherwise the count followed by " keys".
std::string keyCountText(long long count);

// The written form of a value, or nothing when it can't be written so that it reads back the same.
std::optional<std::string> quote(std::string_view value);

// Whether the written form reads back as exactly the value, with the next line unharmed.
bool roundTrips(std::string_view value, std::string_view quoted);

} // namespace orrindel::EnvWriter
