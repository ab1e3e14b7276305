#pragma once

#include <string>
#include <string_view>

namespace orrindel::jsontext {

// Appends a JSON string literal the way backups and the key record write text: quotes,
// backslashes and "/" escaped with a backslash, control characters as \b \f \n \r \t or \u00xx,
// everything else (UTF-8 included) as it is.
void appendString(std::string& out, std::string_view text);

} // namespace orrindel::jsontext
