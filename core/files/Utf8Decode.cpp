/*
 * Turns arbitrary bytes into valid UTF-8 in one pass: sequenceAt judges the bytes at the current
 * position, and decodeUtf8Lossy copies a good sequence or writes one replacement for a bad
 * stretch. The sign of the length carries the verdict, and it is never zero, so the loop moves on
 * each time.
 */
#include "core/files/Utf8Decode.h"

namespace orrindel {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or the length of the maximal subpart to replace
// (negated) when the sequence is invalid.
int sequenceAt(const Bytes& b, std::size_t i) {
    const std::uint8_t lead = b[i];
    if (lead < 0x80)
        return 1;
    int need = 0;
    // Only the first continuation byte gets a narrowed range: E0 and F0 raise its start against
    // overlong forms, ED lowers its end against surrogates, F4 against values past U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0)
            lo = 0xA0;
        if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0)
            lo = 0x90;
        if (lead == 0xF4)
            hi = 0x8F;
    } else {
        return -1;
    }
    int taken = 1;
    for (int k = 0; k < need; ++k) {
        if (i + taken >= b.size())
            return -taken;
        const std::uint8_t c = b[i + taken];
        const std::uint8_t min = k == 0 ? lo : 0x80;
        const std::uint8_t max = k == 0 ? hi : 0xBF;
        // The offending byte isn't counted and is judged again as a lead: E2 82 41 gives -2, then
        // 41 is copied.
        if (c < min || c > max)
            return -taken;
        ++taken;
    }
    return taken;
}

} // namespace

std::string decodeUtf8Lossy(const Bytes& bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const int n = sequenceAt(bytes, i);
        if (n > 0) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
            i += n;
        } else {
            out += kReplacement;
            i += -n;
        }
    }
    return out;
}

} // namespace orrindel
