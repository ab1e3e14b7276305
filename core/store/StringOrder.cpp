#include "core/store/StringOrder.h"

#include "core/store/Unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace orrindel {
namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string nfc(std::string_view text) {
    // Text that is not UTF-8 has no NFC form; it stays as it is, so that two different byte
    // strings never become equal through replacement characters.
    if (isAscii(text) || !unicode::isValidUtf8(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString result = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    result.toUTF8String(out);
    return out;
}

bool namesEqual(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b))
        return a == b;
    return nfc(a) == nfc(b);
}

bool nameLess(std::string_view a, std::string_view b) {
    // UTF-8 byte order is Unicode scalar order.
    if (isAscii(a) && isAscii(b))
        return a < b;
    return nfc(a) < nfc(b);
}

} // namespace orrindel
