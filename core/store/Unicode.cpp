/*
 * Wraps ICU to split, case-map, trim, classify and normalise UTF-8 text. Case mapping and
 * normalisation go through a UTF-16 UnicodeString and back, while splitting and trimming work on
 * the UTF-8 bytes themselves, so their offsets apply directly to the caller's text. When ICU
 * fails, splitting falls back to single bytes and normalisation to the unchanged text.
 */
#include "core/store/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace orrindel::unicode {
namespace {

// ICU replaces malformed sequences with U+FFFD, so a round trip through here changes text that
// isn't valid UTF-8.
icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace

// The views point into text, which must outlive them. For "e" followed by U+0301 the boundaries
// are 0 and 3, so the result is one view of three bytes.
std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> result;
    if (text.empty())
        return result;
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an iterator every byte becomes its own element, so the views joined together still
    // give the whole text.
    if (U_FAILURE(status) || !it) {
        utext_close(&ut);
        for (std::size_t i = 0; i < text.size(); ++i)
            result.push_back(text.substr(i, 1));
        return result;
    }
    it->setText(&ut, status);
    // With UTF-8 text, boundaries are byte offsets.
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        result.push_back(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    utext_close(&ut);
    return result;
}

std::size_t graphemeCount(std::string_view text) {
    return graphemes(text).size();
}

// The root locale keeps the result the same on every system: "i" becomes "I" under Turkish
// settings too. The length can change, as "ß" becomes "SS".
std::string upper(std::string_view text) {
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string lower(std::string_view text) {
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

bool isWhitespaceOrNewline(char32_t c) {
    // These are control characters, category Cc, so the separator categories below would miss
    // them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Both tests are needed: U+FE0F is default-ignorable but a mark, and U+0600 is a format character
// but not default-ignorable.
bool isInvisible(char32_t scalar) {
    auto c = static_cast<UChar32>(scalar);
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_charType(c) == U_FORMAT_CHAR;
}

std::string trimWhitespace(std::string_view text) {
    // Decode scalar by scalar, remembering the first and last that are not white space.
    std::size_t first = text.size(), last = 0;
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        int32_t begin = i;
        UChar32 c;
        U8_NEXT(bytes, i, n, c);
        // A negative c marks malformed bytes. They count as content, so they are kept and not
        // trimmed.
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c))) {
            if (first == text.size())
                first = static_cast<std::size_t>(begin);
            last = static_cast<std::size_t>(i);
        }
    }
    if (first == text.size())
        return {};
    return std::string(text.substr(first, last - first));
}

std::string nfcOfValidUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString result = normalizer->normalize(fromUtf8(text), status);
    if (U_FAILURE(status))
        return std::string(text);
    return toUtf8(result);
}

} // namespace orrindel::unicode
