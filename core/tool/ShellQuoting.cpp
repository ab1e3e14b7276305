/*
 * Turns text into one shell word, either bare, in single quotes or in the $'…' form. shellQuoted
 * and visiblyQuoted both fall back on singleQuoted when their own form isn't called for. For
 * visiblyQuoted the choice rests on escapedText, asked one character at a time through
 * showsAsItself.
 */
#include "core/tool/ShellQuoting.h"

#include "core/platform/Utf8.h"
#include "core/tool/EscapedText.h"

namespace orrindel {

namespace {

// Whether the character shows as itself where the tool's escape shows text; the escape doubles a
// backslash only to tell its own escapes apart.
bool showsAsItself(std::string_view character) {
    return character == "\\" || escapedText(std::string(character)) == character;
}

} // namespace

// Empty text gives '', which is still a word, and it's gives 'it'\''s'.
std::string singleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string visiblyQuoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted = "$'";
    // Backslashes and quotes alone leave this true, so such text gets the simpler single quotes
    // and the $' draft is dropped.
    bool plain = true;
    for (std::size_t k = 0; k < text.size();) {
        const std::string_view character = text.substr(k, utf8ScalarAt(text, k).length);
        k += character.size();
        if (showsAsItself(character)) {
            if (character == "\\" || character == "'")
                quoted += '\\';
            quoted += character;
            continue;
        }
        plain = false;
        for (char c : character) {
            // Unsigned, because a negative char would index hex out of range; a tab, byte 9, gives
            // \x09.
            const auto byte = static_cast<unsigned char>(c);
            quoted += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
        }
    }
    if (plain)
        return singleQuoted(text);
    return quoted + "'";
}

std::string shellQuoted(std::string_view text) {
    static constexpr std::string_view safe =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+@%,:~";
    // An empty word would vanish and a leading ~ could expand to a home directory, so both are
    // quoted; a~b stays bare.
    if (!text.empty() && !text.starts_with('~') &&
        text.find_first_not_of(safe) == std::string_view::npos)
        return std::string(text);
    return singleQuoted(text);
}

} // namespace orrindel
