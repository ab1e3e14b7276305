#pragma once

#include <string>
#include <string_view>

namespace orrindel {

struct Utf8Scalar {
    char32_t value;
    std::size_t length; // in bytes
};
// The character that starts at byte `i` (< bytes.size()). A maximal invalid sequence there is one
// U+FFFD of that many bytes, as lossyUtf8 counts it.
Utf8Scalar utf8ScalarAt(std::string_view bytes, std::size_t i);

// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string lossyUtf8(std::string_view bytes);

// Whether the bytes are UTF-8 text without a NUL, as a keyring attribute must be.
bool isUtf8Text(std::string_view bytes);

// Whether the bytes are UTF-8, allowing the last character to be cut off (more of it may come).
bool isUtf8AllowingCutOffEnd(std::string_view bytes);

} // namespace orrindel
