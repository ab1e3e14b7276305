#include "core/store/StringOrder.h"

#include "core/store/Unicode.h"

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
    return unicode::nfcOfValidUtf8(text);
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
