#pragma once

#include <map>
#include <string>

namespace orrindel {

// A process environment: names to values.
using Environment = std::map<std::string, std::string>;

// The entries of a NUL-terminated `name=value` list such as `environ`; entries without "=" are
// left out, and the first of two entries with the same name wins, as getenv does.
Environment environmentFrom(char* const* entries);

} // namespace orrindel
