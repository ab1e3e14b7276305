/*
 * Writes an answer as one line of text and reads it back. Both directions pass the reason through
 * plainText, which bounds its length and blanks control characters, so a received reason is as
 * plain as a sent one.
 */
#include "core/platform/HandOffAnswer.h"

namespace orrindel {
namespace {

constexpr std::string_view takenLine = "ok";
constexpr std::string_view refusedPrefix = "refused ";

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

std::string plainText(std::string_view text, std::size_t limit) {
    if (text.size() > limit) {
        // Never half a character: a sequence the cut would split goes whole.
        std::size_t start = limit;
        // Steps back over continuation bytes to just after a lead. For "abc€" and limit 4, the
        // lead at 3 needs 3 bytes; 3 + 3 > 4, so the cut moves to 3.
        while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 &&
            start - 1 + sequenceLength(static_cast<unsigned char>(text[start - 1])) > limit)
            limit = start - 1;
        text = text.substr(0, limit);
    }
    std::string plain(text);
    for (char& c : plain)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return plain;
}

} // namespace

std::string HandOffAnswer::line() const {
    if (kind == Kind::taken)
        return std::string(takenLine) + "\n";
    // The 1 is the line feed, so that the whole line fits in maxLineBytes.
    const std::size_t room = maxLineBytes - refusedPrefix.size() - 1;
    return std::string(refusedPrefix) + plainText(reason, room) + "\n";
}

std::optional<HandOffAnswer> HandOffAnswer::fromLine(std::string_view line) {
    if (line == takenLine)
        return taken();
    if (line.starts_with(refusedPrefix))
        return refused(plainText(line.substr(refusedPrefix.size()), maxLineBytes));
    return std::nullopt;
}

} // namespace orrindel
