#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace orrindel {

// The kinds of text item a screen reader asks a text for, by their numbers on the accessibility
// bus.
enum class AtspiTextBoundary {
    Char = 0,
    WordStart = 1,
    WordEnd = 2,
    SentenceStart = 3,
    SentenceEnd = 4,
    LineStart = 5,
    LineEnd = 6,
};

// The kind a number names; none for a number the bus doesn't define.
std::optional<AtspiTextBoundary> atspiTextBoundary(std::uint32_t number);

enum class TextItemPlace { Before, At, After };

// A stretch of a text, in UTF-16 offsets as the accessibility bus counts them: [start, end).
struct TextSpan {
    int start = 0;
    int end = 0;

    bool operator==(const TextSpan&) const = default;
};

// The character, word or sentence at, before or after `offset` in `text`, as the accessibility
// bus defines them: an item of a "start" kind runs from one start to the next (a word with the
// space after it), one of an "end" kind from one end to the next (a word with the space before
// it); the text's start counts as a start, its end as the end of whatever it ends. `offset` lies
// in [0, text.size()]: the offset after the last character is where the caret stands after
// typing, and asks as well as any other. Where there is no such item (nothing before the first
// word, nothing after the last), the span is empty. Lines are the widget's to know (it wraps
// them): `kind` is no line kind.
TextSpan textItemSpan(const QString& text, int offset, AtspiTextBoundary kind, TextItemPlace place);

} // namespace orrindel
