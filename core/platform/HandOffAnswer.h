#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

// The application's answer to a handed-over link, one line on the hand-off socket: "ok" when it
// opened what the link asked for, or "refused " and its own sentence saying why it did not. A peer
// that knows only "ok" takes a refusal for no answer. `none` is the sender's: nobody answered.
struct HandOffAnswer {
    enum class Kind { taken, refused, none };

    Kind kind = Kind::none;
    // Refused: the application's sentence.
    std::string reason;

    // The longest line either side reads or writes, line feed included.
    static constexpr std::size_t maxLineBytes = 16 * 1024;

    static HandOffAnswer taken() { return {Kind::taken, {}}; }
    static HandOffAnswer refused(std::string reason) { return {Kind::refused, std::move(reason)}; }
    static HandOffAnswer none() { return {}; }

    bool isTaken() const { return kind == Kind::taken; }

    // The answer's line with its line feed. Control characters of the reason become spaces, so
    // that it stays one line and prints as plain text; a long one is cut at a character boundary.
    std::string line() const;
    // The answer of a line (without its line feed); nothing for any other line.
    static std::optional<HandOffAnswer> fromLine(std::string_view line);

    friend bool operator==(const HandOffAnswer&, const HandOffAnswer&) = default;
};

} // namespace orrindel
