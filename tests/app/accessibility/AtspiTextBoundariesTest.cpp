// The characters, words and sentences a screen reader asks a text for, as the accessibility bus
// defines them; the end of the text, where the caret stands after typing, among them.

#include "app/accessibility/AtspiTextBoundaries.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orrindel {

void PrintTo(const TextSpan& span, std::ostream* out) {
    *out << "[" << span.start << ", " << span.end << ")";
}

namespace {

using Kind = AtspiTextBoundary;
using Place = TextItemPlace;

struct ItemCase {
    const char* text;
    int offset;
    Kind kind;
    Place place;
    TextSpan expected;
};

std::ostream& operator<<(std::ostream& out, const ItemCase& c) {
    static const char* kinds[] = {"char", "word start", "word end", "sentence start",
                                  "sentence end"};
    static const char* places[] = {"before", "at", "after"};
    return out << places[static_cast<int>(c.place)] << " " << c.offset << " by "
               << kinds[static_cast<int>(c.kind)] << " in \"" << c.text << "\"";
}

class TextItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(TextItems, SpanAsTheBusDefinesIt) {
    const ItemCase& c = GetParam();
    EXPECT_EQ(textItemSpan(QString::fromUtf8(c.text), c.offset, c.kind, c.place), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextItems,
    ::testing::Values(
        // The search field holding "abc def", the caret after the typing.
        ItemCase{"abc def", 7, Kind::WordStart, Place::At, {4, 7}},
        ItemCase{"abc def", 7, Kind::WordEnd, Place::At, {3, 7}},
        ItemCase{"abc def", 7, Kind::Char, Place::At, {7, 7}},
        ItemCase{"abc def", 7, Kind::SentenceStart, Place::At, {0, 7}},
        ItemCase{"abc def", 7, Kind::SentenceEnd, Place::At, {0, 7}},
        ItemCase{"abc def", 7, Kind::WordStart, Place::Before, {0, 4}},
        ItemCase{"abc def", 7, Kind::WordEnd, Place::Before, {3, 7}},
        ItemCase{"abc def", 7, Kind::Char, Place::Before, {6, 7}},
        ItemCase{"abc def", 7, Kind::WordStart, Place::After, {7, 7}},
        ItemCase{"abc def", 7, Kind::WordEnd, Place::After, {7, 7}},
        ItemCase{"abc def", 7, Kind::Char, Place::After, {7, 7}},
        // A word runs from its start to the next (the space after it with it) ...
        ItemCase{"abc def", 3, Kind::WordStart, Place::At, {0, 4}},
        ItemCase{"abc def", 4, Kind::WordStart, Place::At, {4, 7}},
        ItemCase{"abc def", 1, Kind::WordStart, Place::After, {4, 7}},
        ItemCase{"abc def", 3, Kind::WordStart, Place::Before, {0, 0}},
        ItemCase{"abc def", 5, Kind::WordStart, Place::Before, {0, 4}},
        // ... or from the end of the one before to its own end.
        ItemCase{"abc def", 0, Kind::WordEnd, Place::At, {0, 3}},
        ItemCase{"abc def", 3, Kind::WordEnd, Place::At, {0, 3}},
        ItemCase{"abc def", 4, Kind::WordEnd, Place::At, {3, 7}},
        ItemCase{"abc def", 1, Kind::WordEnd, Place::After, {3, 7}},
        ItemCase{"abc def", 5, Kind::WordEnd, Place::Before, {0, 3}},
        ItemCase{"abc def", 0, Kind::WordEnd, Place::Before, {0, 0}},
        // The editor's Name field: a name is one word.
        ItemCase{"API_KEY", 7, Kind::WordStart, Place::At, {0, 7}},
        ItemCase{"API_KEY", 7, Kind::WordEnd, Place::At, {0, 7}},
        ItemCase{"API_KEY", 0, Kind::WordStart, Place::After, {7, 7}},
        // White space after the last word.
        ItemCase{"abc  ", 5, Kind::WordStart, Place::At, {0, 5}},
        ItemCase{"abc  ", 5, Kind::WordEnd, Place::At, {3, 5}},
        ItemCase{"abc  ", 5, Kind::Char, Place::Before, {4, 5}},
        // Sentences: a start takes the space after the sentence, an end the space before it.
        ItemCase{"Hi. There.", 10, Kind::SentenceStart, Place::At, {4, 10}},
        ItemCase{"Hi. There.", 2, Kind::SentenceStart, Place::At, {0, 4}},
        ItemCase{"Hi. There.", 2, Kind::SentenceEnd, Place::At, {0, 3}},
        ItemCase{"Hi. There.", 10, Kind::SentenceEnd, Place::At, {3, 10}},
        ItemCase{"Hi. There.", 10, Kind::SentenceStart, Place::Before, {0, 4}},
        ItemCase{"Hi. There.", 0, Kind::SentenceStart, Place::After, {4, 10}},
        ItemCase{"Hi. There.", 0, Kind::SentenceEnd, Place::After, {3, 10}},
        // A character beyond the first plane is one character of two UTF-16 units.
        ItemCase{"a\xF0\x9F\x98\x80"
                 "b",
                 1,
                 Kind::Char,
                 Place::At,
                 {1, 3}},
        ItemCase{"a\xF0\x9F\x98\x80"
                 "b",
                 0,
                 Kind::Char,
                 Place::After,
                 {1, 3}},
        ItemCase{"a\xF0\x9F\x98\x80"
                 "b",
                 3,
                 Kind::Char,
                 Place::Before,
                 {1, 3}},
        // An empty text has no items.
        ItemCase{"", 0, Kind::WordStart, Place::At, {0, 0}},
        ItemCase{"", 0, Kind::Char, Place::Before, {0, 0}}));

// Every offset of texts of every shape, the end included, answers at once with a span inside
// the text, and the item at an offset holds it unless it is empty.
TEST(TextItemsEverywhere, EveryOffsetAnswersWithASpanInsideTheText) {
    const char* texts[] = {"abc def",     "API_KEY",
                           " lead",       "trail ",
                           "a  b",        "x",
                           "Hi. There. ", "one, two; three!",
                           "line\nnext",  "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"};
    for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        const int length = static_cast<int>(text.size());
        for (int kind = 0; kind <= static_cast<int>(Kind::SentenceEnd); ++kind)
            for (Place place : {Place::Before, Place::At, Place::After})
                for (int offset = 0; offset <= length; ++offset) {
                    const TextSpan span =
                        textItemSpan(text, offset, static_cast<Kind>(kind), place);
                    const ItemCase asked{raw, offset, static_cast<Kind>(kind), place, span};
                    ASSERT_LE(0, span.start) << asked;
                    ASSERT_LE(span.start, span.end) << asked;
                    ASSERT_LE(span.end, length) << asked;
                    if (span.start == span.end)
                        continue;
                    if (place == Place::At && offset < length) {
                        EXPECT_TRUE(span.start <= offset && offset <= span.end) << asked;
                    } else if (place == Place::Before) {
                        EXPECT_LE(span.end, offset) << asked;
                    } else if (place == Place::After) {
                        EXPECT_GE(span.start, offset) << asked;
                    }
                }
    }
}

TEST(TextBoundaryNumbers, OnlyTheBusesSevenKindsAreKinds) {
    for (std::uint32_t number = 0; number <= 6; ++number)
        EXPECT_EQ(atspiTextBoundary(number), static_cast<Kind>(number));
    for (std::uint32_t number : {7u, 8u, 0x7fffffffu, 0xffffffffu})
        EXPECT_EQ(atspiTextBoundary(number), std::nullopt) << number;
}

} // namespace
} // namespace orrindel
