#pragma once

#include <string_view>

namespace orrindel {

// The parts of a link that the delegate routes by, taken from the text as it stands (no case
// folding): the scheme before the first ":", and the host between "//" and the next "/", "?" or
// "#". Each is empty when the link has none.
std::string_view linkSchemeOf(std::string_view link);
std::string_view linkHostOf(std::string_view link);

} // namespace orrindel
