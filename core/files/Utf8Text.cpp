/*
 * Copies well-formed UTF-8 through unchanged and writes U+FFFD for each ill-formed sequence, with
 * ICU's U8_NEXT finding the boundaries.
 */
#include "core/files/Utf8Text.h"

#include <unicode/utf8.h>

namespace orrindel {

std::string decodeUtf8Replacing(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    int32_t i = 0, n = static_cast<int32_t>(bytes.size());
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    while (i < n) {
        int32_t start = i;
        UChar32 c;
        // Moves i past the sequence and makes c negative when it is ill-formed.
        U8_NEXT(p, i, n, c);
        if (c < 0)
            out += "\uFFFD";
        else
            out.append(
                bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

} // namespace orrindel
