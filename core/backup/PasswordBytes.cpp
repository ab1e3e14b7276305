#include "core/backup/PasswordBytes.h"

#include "core/store/Unicode.h"

#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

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

bool samePassword(std::string_view a, std::string_view b) {
    const SecureBytes first = passwordBytes(a);
    const SecureBytes second = passwordBytes(b);
    return first.size() == second.size() &&
           CRYPTO_memcmp(first.data(), second.data(), first.size()) == 0;
}

std::size_t passwordLength(std::string_view password) {
    const SecureBytes normalized = passwordBytes(password);
    if (normalized.empty())
        return 0;
    if (normalized.size() > INT_MAX / 2)
        return normalized.size();
    // The break iterator reads our own wiped UTF-16 buffer in place; the UTF-8 form would make
    // ICU decode the text into buffers of its own.
    UErrorCode status = U_ZERO_ERROR;
    Utf16Buffer units(normalized.size());
    int32_t length = 0;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.capacity), &length,
                         reinterpret_cast<const char*>(normalized.data()),
                         static_cast<int32_t>(normalized.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return normalized.size();
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
        ubrk_open(UBRK_CHARACTER, "", units.data(), length, &status), &ubrk_close);
    if (U_FAILURE(status) || !characters)
        return static_cast<std::size_t>(length);
    std::size_t count = 0;
    ubrk_first(characters.get());
    while (ubrk_next(characters.get()) != UBRK_DONE)
        ++count;
    return count;
}

} // namespace orrindel
