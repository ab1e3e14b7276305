/*
 * Spells a byte string in the encodings it may be printed in, and cuts it into lines or reshapes
 * it as environment text. The functions share no state and take views, so each result is a fresh
 * copy. encodedForms gathers most of the others: URL forms run through percent, JSON forms through
 * jsonEscaped by way of jsonEscapedVariants, and the unpadded base64 forms are cut from the padded
 * ones. JSON escaping works on characters rather than bytes, which is why encodedForms checks for
 * valid UTF-8 first.
 */
#include "core/tool/MaskForms.h"

#include "core/platform/Base64.h"
#include "core/store/Unicode.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace orrindel::maskforms {
namespace {

constexpr std::string_view lowerDigits = "0123456789abcdef";
constexpr std::string_view upperDigits = "0123456789ABCDEF";

std::string_view digitsOf(HexDigits digits) {
    return digits == HexDigits::lower ? lowerDigits : upperDigits;
}

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Bytes that keep accepts are copied before the space rule is looked at, so a predicate that kept
// the space would override spaceAsPlus. Three output bytes per input byte is the worst case, so
// the reserve is enough for any input.
template <typename Keep>
std::string percent(std::string_view bytes, std::string_view digits, bool spaceAsPlus, Keep keep) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // Plain char may be signed, and a byte such as 0xE9 would then give a negative table
        // index. As unsigned it splits into 14 and 9, which gives "%E9" with upper-case digits.
        auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out.push_back(ch);
        } else if (c == ' ' && spaceAsPlus) {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

// Writes exactly four digits, so the unit must fit in 16 bits; higher bits would be dropped. The
// shift binds tighter than the mask, so each index is one 4-bit group, highest first.
void appendUnicodeEscape(std::string& out, std::uint32_t unit, std::string_view digits) {
    out += "\\u";
    out.push_back(digits[unit >> 12 & 15]);
    out.push_back(digits[unit >> 8 & 15]);
    out.push_back(digits[unit >> 4 & 15]);
    out.push_back(digits[unit & 15]);
}

std::string jsonEscaped(std::string_view text, bool escapeSlash, int nonAsciiMode) {
    std::string out;
    out.reserve(text.size() + 8);
    std::string_view controlDigits = nonAsciiMode == 2 ? upperDigits : lowerDigits;
    std::string_view nonAsciiDigits = nonAsciiMode == 2 ? upperDigits : lowerDigits;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t i = 0, n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        std::int32_t begin = i;
        UChar32 c;
        // The macro moves i past one whole character, so begin is kept to copy its original bytes
        // later. Ill-formed input gives a negative c, which fails both range tests below and is
        // copied unchanged.
        U8_NEXT(bytes, i, n, c);
        switch (c) {
        case '"':
            out += "\\\"";
            // Inside the switch, continue goes on with the while loop, so a character that has a
            // short escape never reaches the range tests below.
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case 0x08:
            out += "\\b";
            continue;
        case 0x09:
            out += "\\t";
            continue;
        case 0x0A:
            out += "\\n";
            continue;
        case 0x0C:
            out += "\\f";
            continue;
        case 0x0D:
            out += "\\r";
            continue;
        case '/':
            out += escapeSlash ? "\\/" : "/";
            continue;
        default:
            break;
        }
        if (c >= 0 && c < 0x20) {
            appendUnicodeEscape(out, static_cast<std::uint32_t>(c), controlDigits);
        } else if (nonAsciiMode != 0 && c >= 0x7F) {
            if (c > 0xFFFF) {
                auto v = static_cast<std::uint32_t>(c) - 0x10000;
                appendUnicodeEscape(out, 0xD800 + (v >> 10), nonAsciiDigits);
                appendUnicodeEscape(out, 0xDC00 + (v & 0x3FF), nonAsciiDigits);
            } else {
                appendUnicodeEscape(out, static_cast<std::uint32_t>(c), nonAsciiDigits);
            }
        } else {
            out.append(
                text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
        }
    }
    return out;
}

} // namespace

std::string percentEncoded(std::string_view bytes, HexDigits digits, bool spaceAsPlus) {
    return percent(bytes, digitsOf(digits), spaceAsPlus, isUnreserved);
}

std::string componentEncoded(std::string_view bytes) {
    return percent(bytes, upperDigits, false, [](unsigned char c) {
        return isUnreserved(c) || c == '!' || c == '*' || c == '\'' || c == '(' || c == ')';
    });
}

std::string hex(std::string_view bytes, HexDigits digits) {
    std::string_view table = digitsOf(digits);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        out.push_back(table[c >> 4]);
        out.push_back(table[c & 15]);
    }
    return out;
}

std::string base64(std::string_view bytes) {
    return base64::encode(bytes);
}

std::string base64Url(std::string_view bytes) {
    return base64::encode(bytes, base64::Alphabet::url);
}

// Removes however many '=' signs end the text, so text made of nothing else becomes empty.
std::string withoutPadding(std::string_view base64Text) {
    while (!base64Text.empty() && base64Text.back() == '=')
        base64Text.remove_suffix(1);
    return std::string(base64Text);
}

// Plain text such as "a/b" ends with two variants, a/b and a\/b, because the three modes agree on
// it. The first of several equal variants keeps its place.
std::vector<std::string> jsonEscapedVariants(std::string_view text) {
    std::vector<std::string> variants;
    for (bool escapeSlash : {false, true}) {
        for (int mode : {0, 1, 2}) {
            std::string v = jsonEscaped(text, escapeSlash, mode);
            bool seen = false;
            for (const auto& existing : variants)
                seen = seen || existing == v;
            if (!seen)
                variants.push_back(std::move(v));
        }
    }
    return variants;
}

std::vector<std::string> encodedForms(std::string_view bytes) {
    std::vector<std::string> forms;
    forms.emplace_back(bytes);
    forms.push_back(percentEncoded(bytes, HexDigits::upper, false));
    forms.push_back(percentEncoded(bytes, HexDigits::lower, false));
    forms.push_back(percentEncoded(bytes, HexDigits::upper, true));
    forms.push_back(percentEncoded(bytes, HexDigits::lower, true));
    forms.push_back(componentEncoded(bytes));
    // Bytes that are not valid UTF-8 get no JSON forms and end with 12 entries; valid text gets
    // between one and six more.
    if (unicode::isValidUtf8(bytes)) {
        for (auto& v : jsonEscapedVariants(bytes))
            forms.push_back(std::move(v));
    }
    forms.push_back(hex(bytes, HexDigits::lower));
    forms.push_back(hex(bytes, HexDigits::upper));
    std::string standard = base64(bytes);
    std::string url = base64Url(bytes);
    forms.push_back(standard);
    forms.push_back(withoutPadding(standard));
    forms.push_back(url);
    forms.push_back(withoutPadding(url));
    return forms;
}

std::vector<std::string> lineForms(std::string_view bytes, std::size_t minimumLength) {
    std::vector<std::string> lines;
    std::size_t shortest = std::max<std::size_t>(8, minimumLength);
    while (true) {
        // Without a further line feed, end is npos and substr takes the rest, so the last line
        // needs no terminator. Input that ends in a line feed leaves an empty last line, which the
        // length test drops.
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // The carriage return goes before the length is tested: "abcdefg\r" counts as 7 bytes and
        // is dropped.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() >= shortest && !line.starts_with("-----BEGIN") &&
            !line.starts_with("-----END"))
            lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::string environmentForm(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::int32_t i = 0, n = static_cast<std::int32_t>(bytes.size());
    while (i < n) {
        std::int32_t begin = i;
        UChar32 c;
        U8_NEXT(data, i, n, c);
        // Stopping here leaves out the NUL and all that follows. The bytes 'a', 0xFF, 'b', 0, 'c'
        // give "a", one U+FFFD and "b".
        if (c == 0)
            break;
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(
                bytes.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
    }
    return out;
}

std::string trimmed(std::string_view bytes) {
    if (!unicode::isValidUtf8(bytes))
        return std::string(bytes);
    return unicode::trimWhitespace(bytes);
}

} // namespace orrindel::maskforms
