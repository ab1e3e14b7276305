// Apart from the rest of the Unicode functions: it needs no ICU data or library code, so what
// only checks UTF-8 does not load ICU.
#include "core/store/Unicode.h"

#include <unicode/utf8.h>

namespace orrindel::unicode {

bool isValidUtf8(std::string_view text) {
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        UChar32 c;
        U8_NEXT(bytes, i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace orrindel::unicode
