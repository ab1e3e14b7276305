#include "core/backup/PasswordBytes.h"

#include "core/store/Unicode.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace orrindel {
namespace {

SecureBytes asIs(std::string_view text) {
    return SecureBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A wiped buffer of UTF-16 code units.
struct Utf16Buffer {
    explicit Utf16Buffer(std::size_t units) : bytes(units * sizeof(UChar)), capacity(units) {}
    UChar* data() { return reinterpret_cast<UChar*>(bytes.data()); }
    SecureBytes bytes;
    std::size_t capacity;
};

} // namespace

SecureBytes passwordBytes(std::string_view password) {
    if (isAscii(password) || !unicode::isValidUtf8(password) || password.size() > INT_MAX / 8)
        return asIs(password);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return asIs(password);

    // UTF-8 never takes fewer bytes than UTF-16 units.
    Utf16Buffer source(password.size());
    int32_t sourceLength = 0;
    u_strFromUTF8(source.data(), static_cast<int32_t>(source.capacity), &sourceLength,
                  password.data(), static_cast<int32_t>(password.size()), &status);
    if (U_FAILURE(status))
        return asIs(password);

    // NFC makes a text at most three times as long, and the decomposed form it passes through
    // at most four times, so ICU never has to grow the buffer into memory of its own.
    Utf16Buffer normalized(4 * static_cast<std::size_t>(sourceLength) + 1);
    const int32_t normalizedLength =
        unorm2_normalize(normalizer, source.data(), sourceLength, normalized.data(),
                         static_cast<int32_t>(normalized.capacity), &status);
    if (U_FAILURE(status))
        return asIs(password);

    // At most three UTF-8 bytes per UTF-16 unit.
    SecureBytes utf8(3 * static_cast<std::size_t>(normalizedLength) + 1);
    int32_t utf8Length = 0;
    u_strToUTF8(reinterpret_cast<char*>(utf8.data()), static_cast<int32_t>(utf8.size()),
                &utf8Length, normalized.data(), normalizedLength, &status);
    if (U_FAILURE(status))
        return asIs(password);
    return SecureBytes(utf8.span().first(static_cast<std::size_t>(utf8Length)));
}

} // namespace orrindel
