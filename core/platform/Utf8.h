#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string lossyUtf8(std::string_view bytes);

// Whether the bytes are UTF-8 text without a NUL, as a keyring attribute must be.
bool isUtf8Text(std::string_view bytes);

// Whether the bytes are UTF-8, allowing the last character to be cut off (more of it may come).
bool isUtf8AllowingCutOffEnd(std::string_view bytes);

} // namespace orrindel
