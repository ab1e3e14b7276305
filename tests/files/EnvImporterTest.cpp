/*
 * Feeds literal .env texts to the parser and compares the entries, skipped lines, duplicates and
 * needsReview names that come back. dump() flattens a whole result into one text, so a fixture can
 * be compared with its golden file in one step and a failed check can print everything. only()
 * narrows a result to its single entry, and visible() keeps control characters readable in dumps
 * and failure messages.
 */
#include "core/files/EnvImporter.h"
#include "tests/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace orrindel;

namespace {

// The fixtures are found beside this source file, so the source tree must still be there when the
// tests run.
const std::filesystem::path fixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";

// Quotes text so that every control character and every non-ASCII scalar is visible.
std::string visible(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, a UTF-8 byte such as 0xE2 would be negative where char is signed and
        // would pass the c < 0x20 test below.
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            (out += '\\') += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The lead byte gives the sequence length, and the mask drops its length bits. U+2028
            // is E2 80 A8: the length is 3, the mask is 0x0F, and the scalar grows from 2 to 0x80
            // to 0x2028. The text has to be valid UTF-8 for this to hold.
            int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            char32_t scalar = c & (0x3F >> (len - 1));
            // The bound on i keeps a sequence cut off at the end of the text from being read past
            // it.
            for (int k = 1; k < len && i + 1 < text.size(); ++k)
                scalar = (scalar << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%X}", static_cast<unsigned>(scalar));
            out += buf;
        }
    }
    return out + "\"";
}

// The golden file depends on this exact layout and section order. Values go through visible(), so
// a line feed inside one can't split its record over two lines.
std::string dump(const ImportResult& r) {
    std::string out;
    for (const auto& e : r.entries)
        out += "entry " + std::to_string(e.line) + " " + e.name + " " + visible(e.value) + "\n";
    for (const auto& s : r.skipped)
        out += "skipped " + std::to_string(s.line) + " " + visible(s.label) + " " + s.reason + "\n";
    for (const auto& d : r.duplicates)
        out += "duplicate " + d + "\n";
    for (const auto& n : r.needsReview)
        out += "review " + n + "\n";
    return out;
}

// Returns a default entry when there is none, so front() is never called on an empty vector and
// the caller's own check still runs. The expectations can't be ASSERTs, because those need a
// function that returns void.
ImportEntry only(const ImportResult& r) {
    EXPECT_EQ(r.entries.size(), 1u) << dump(r);
    EXPECT_TRUE(r.skipped.empty()) << dump(r);
    return r.entries.empty() ? ImportEntry{} : r.entries.front();
}

} // namespace

TEST(EnvImporter, EveryCaseOfTheFixtureMatchesItsGoldenDump) {
    auto text = test::readFile(fixtures / "every-case.env");
    auto golden = test::readFile(fixtures / "every-case.golden");
    // Keeps an empty fixture from passing by matching an empty golden text.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(dump(EnvImporter::parse(text)), golden);
}

TEST(EnvImporter, EmptyBlankAndCommentOnlyTextsGiveNothing) {
    for (const char* text : {"", "\n\n", "  \t \n# a\n   # b\r\n\u2028"})
        EXPECT_EQ(EnvImporter::parse(text), ImportResult{}) << visible(text);
}

TEST(EnvImporter, EveryNewlineCharacterEndsALine) {
    for (const char* brk : {"\n", "\v", "\f", "\r", "\r\n", "\u0085", "\u2028", "\u2029"}) {
        auto r = EnvImporter::parse(std::string("A=1") + brk + "B=2");
        EXPECT_EQ(r.entries, (std::vector<ImportEntry>{{1, "A", "1"}, {2, "B", "2"}}))
            << visible(brk);
    }
}

TEST(EnvImporter, QuotedValueAcrossALineSeparatorHoldsALineFeed) {
    auto e = only(EnvImporter::parse("A=\"a\u2028b\""));
    EXPECT_EQ(e, (ImportEntry{1, "A", "a\nb"}));
}

TEST(EnvImporter, ContinuedValueKeepsItsStartLineAndHidesDefinitionsInside) {
    auto r = EnvImporter::parse("X=1\n\nA=\"one\r\nB=2\r# c\nend\"\nC=3");
    EXPECT_EQ(r.entries, (std::vector<ImportEntry>{
                             {1, "X", "1"}, {3, "A", "one\nB=2\n# c\nend"}, {7, "C", "3"}}));
    EXPECT_TRUE(r.skipped.empty());
}

TEST(EnvImporter, UnterminatedQuoteConsumesTheRestOfTheText) {
    auto r = EnvImporter::parse("A=1\nB='open\nC=3\nD=4");
    EXPECT_EQ(r.entries, (std::vector<ImportEntry>{{1, "A", "1"}}));
    EXPECT_EQ(r.skipped, (std::vector<SkippedLine>{{2, "B", "unterminated quote"}}));
}

TEST(EnvImporter, ContinuedValueWithTextAfterItsClosingQuoteIsSkippedAtItsStartLine) {
    auto r = EnvImporter::parse("A=\"x\ny\" z\nB=1");
    EXPECT_EQ(r.entries, (std::vector<ImportEntry>{{3, "B", "1"}}));
    EXPECT_EQ(r.skipped,
              (std::vector<SkippedLine>{{1, "A", "unexpected text after closing quote"}}));
}

TEST(EnvImporter, SkippedLineNeverReplacesAnEarlierDefinition) {
    auto r = EnvImporter::parse("A=1\nA=\nA=\"x\" y");
    // The second line has no value and the third has text after its quote. Neither counts as a
    // definition, so the first stays and no duplicate is reported.
    EXPECT_EQ(r.entries, (std::vector<ImportEntry>{{1, "A", "1"}}));
    EXPECT_TRUE(r.duplicates.empty());
    EXPECT_EQ(r.skipped.size(), 2u);
}

TEST(EnvImporter, ReviewFollowsTheLastDefinition) {
    EXPECT_TRUE(EnvImporter::parse("A=$X\nA=plain").needsReview.empty());
    EXPECT_EQ(EnvImporter::parse("A=plain\nA=$X").needsReview, std::vector<std::string>{"A"});
}

TEST(EnvImporter, QuoteCarryingACombiningMarkIsNotAQuote) {
    // The opening quote joins the mark into one character, so the value is read bare.
    auto e = only(EnvImporter::parse("A=\"\u0301x\" y"));
    EXPECT_EQ(e.value, "\"\u0301x\" y");
}

TEST(EnvImporter, LongContinuedValueIsReadInLinearTime) {
    // Two hundred thousand lines inside one quote: re-reading from the start for every line
    // would take minutes.
    std::string text = "A=\"";
    for (int i = 0; i < 200'000; ++i)
        text += "line\n";
    text += "\"";
    auto e = only(EnvImporter::parse(text));
    // Each turn adds five bytes, and the line feed before the closing quote belongs to the value.
    // No clock is checked, so a slow reader shows only as a slow test.
    EXPECT_EQ(e.value.size(), 200'000u * 5);
}
