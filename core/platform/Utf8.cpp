/*
 * Checks, decodes and repairs UTF-8. The public functions all rest on `validLength`, which judges
 * the sequence at one position; those that walk a whole text advance by the length it returns or,
 * when repairing, by the size of the invalid part.
 */
#include "core/platform/Utf8.h"

namespace orrindel {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or 0 followed by how many bytes form the maximal invalid
// prefix (so each maximal invalid subpart becomes one U+FFFD, as decoders commonly do).
std::size_t validLength(std::string_view s, std::size_t i, std::size_t& invalid) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = at(i);
    invalid = 1;
    if (b < 0x80)
        return 1;
    std::size_t length;
    // These limits apply to the second byte only. They rule out overlong forms after 0xE0 and
    // 0xF0, surrogates after 0xED and values above U+10FFFF after 0xF4.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size())
            return 0;
        unsigned char c = at(i + k);
        unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi)
            return 0;
        // For E2 82 41 this reaches 2, so 41 is left to be read as a character of its own.
        invalid = k + 1;
    }
    return length;
}

} // namespace

// `i` must lie inside `bytes`, as the first byte is read without a check.
Utf8Scalar utf8ScalarAt(std::string_view bytes, std::size_t i) {
    std::size_t invalid = 1;
    const std::size_t length = validLength(bytes, i, invalid);
    if (length == 0)
        return {0xFFFD, invalid};
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (length == 1)
        return {lead, 1};
    // The shift leaves the lead's payload bits: 0x0F for three bytes. E2 82 AC gives 2, then 0x82,
    // then 0x20AC.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    return {value, length};
}

std::string lossyUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t invalid = 1;
        std::size_t length = validLength(bytes, i, invalid);
        if (length > 0) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            text.append(replacement);
            i += invalid;
        }
    }
    return text;
}

bool isUtf8Text(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t invalid = 1;
        std::size_t length = validLength(bytes, i, invalid);
        if (length == 0 || bytes[i] == '\0')
            return false;
        i += length;
    }
    return true;
}

bool isUtf8AllowingCutOffEnd(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t invalid = 1;
        std::size_t length = validLength(bytes, i, invalid);
        if (length > 0) {
            i += length;
            continue;
        }
        // A valid lead whose sequence runs to the end is a character still to be completed.
        auto lead = static_cast<unsigned char>(bytes[i]);
        // E2 82 at the end passes, as its 2 good bytes reach the end; E2 41 fails, as only 1 does.
        // A stray 0x80 fails by the lead check.
        return lead >= 0xC2 && lead <= 0xF4 && i + invalid == bytes.size();
    }
    return true;
}

} // namespace orrindel
