/*
 * Exercises the code that keeps one marked block of lines inside a text file somebody else owns.
 * The applied() helper feeds a file's text, or its absence, through MarkedBlock::apply and hands
 * back the new text, so the cases compare whole files. The rest cover finding the block's byte
 * range, taking the block out again, and the wording of the two errors. Nothing touches the disk:
 * kFile is a path passed along for use in error messages.
 */
#include "core/files/MarkedBlock.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

const MarkedBlock::Markers kMarkers{"# orrindel:start", "# orrindel:end"};
const MarkedBlock::Markers kAnchor{"# anchor:start", "# anchor:end"};
// Has no line break at its end. An append adds one after it, while a replacement keeps whatever
// break already followed the old block.
const std::string kBlock = "# orrindel:start\nline\n# orrindel:end";
const std::filesystem::path kFile = "/home/ada/.zshrc";

// Nothing in `current` stands for a file that does not exist, which is a separate case from an
// empty one. The anchor is the block to insert before, if there is one.
std::string applied(const std::optional<std::string>& current,
                    const std::optional<MarkedBlock::Markers>& anchor = std::nullopt,
                    const std::string& block = kBlock) {
    std::optional<Bytes> bytes;
    if (current)
        bytes = toBytes(*current);
    return toString(MarkedBlock::apply(bytes, kMarkers, kFile, anchor, block));
}

TEST(MarkedBlock_Apply, AppendsWithOneBlankLineRule) {
    struct Case {
        std::optional<std::string> current;
        std::string expected;
    };
    const std::string b = kBlock + "\n";
    // An append leaves exactly one blank line before the block: "a" gains two breaks, "a\n" one,
    // and "a\n\n" none. An absent or empty file gets no blank line, and neither does one holding
    // just a byte order mark, which must stay at the very front.
    const Case cases[] = {
        {std::nullopt, b},
        {"", b},
        {"a\n", "a\n\n" + b},
        {"a", "a\n\n" + b},
        {"a\n\n", "a\n\n" + b},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF" + b},
        {"\xEF\xBB\xBF"
         "a\n",
         "\xEF\xBB\xBF"
         "a\n\n" +
             b},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applied(c.current), c.expected) << c.current.value_or("<absent>");
}

TEST(MarkedBlock_Apply, ReplacesInPlaceKeepingCrLfAroundTheBlock) {
    // The block is written with its own LF breaks even among CRLF lines. The CRLF after the old
    // end marker lies outside the replaced range, so it survives.
    const std::string current = "before\r\n# orrindel:start\r\nold\r\n# orrindel:end\r\nafter\r\n";
    EXPECT_EQ(applied(current), "before\r\n" + kBlock + "\r\nafter\r\n");
}

TEST(MarkedBlock_Apply, ReplacingTwiceGivesTheSameBytes) {
    const std::string once = applied(std::string("x\r\ny"));
    EXPECT_EQ(applied(once), once);
    // An existing block is replaced where it stands. The anchor matters just for a first
    // insertion, and here the file has no anchor block either.
    const std::string withAnchor = applied(once, kAnchor, kBlock);
    EXPECT_EQ(withAnchor, once);
}

TEST(MarkedBlock_Apply, InsertsBeforeAnAnchorBlock) {
    // The block goes directly above the anchor's start line with one break after it. No blank line
    // is added, unlike an append.
    const std::string current = "a\n# anchor:start\nx\n# anchor:end\n";
    EXPECT_EQ(applied(current, kAnchor), "a\n" + kBlock + "\n# anchor:start\nx\n# anchor:end\n");
}

TEST(MarkedBlock_Apply, BrokenAnchorMeansAppend) {
    // Two start lines for one end line. A broken anchor does not throw, as the block's own markers
    // would; the text already ends in a break, so one more makes the blank line.
    const std::string current = "# anchor:start\n# anchor:start\n# anchor:end\n";
    EXPECT_EQ(applied(current, kAnchor), current + "\n" + kBlock + "\n");
}

TEST(MarkedBlock_Locate, MarkerLinesMatchOnlyExactly) {
    struct Case {
        std::string content;
        bool found;
    };
    // Carriage returns around a marker and a byte order mark before the first line are ignored.
    // Spaces, indentation and a change of case make it an ordinary line.
    const Case cases[] = {
        {"# orrindel:start\n# orrindel:end\n", true},
        {"\r# orrindel:start\r\r\n# orrindel:end\r", true},
        {"# orrindel:start \n# orrindel:end \n", false},
        {"  # orrindel:start\n  # orrindel:end\n", false},
        {"# Orrindel:start\n# Orrindel:end\n", false},
        {"\xEF\xBB\xBF# orrindel:start\n# orrindel:end", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkedBlock::locate(kMarkers, toBytes(c.content), kFile).has_value(), c.found)
            << c.content;
}

TEST(MarkedBlock_Locate, RangeEndsBeforeTheCarriageReturn) {
    const std::string content = "x\n# orrindel:start\r\n# orrindel:end\r\n";
    auto range = MarkedBlock::locate(kMarkers, toBytes(content), kFile);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->begin, 2u);
    // The content is 36 bytes: 2 for the first line, 18 for the start line, 16 for the end line.
    // The range is therefore 2 to 34, leaving out the last CRLF.
    EXPECT_EQ(range->end, content.size() - 2);
}

TEST(MarkedBlock_Locate, UnpairedMarkersAreBroken) {
    const std::string cases[] = {
        "# orrindel:start\n# orrindel:start\n# orrindel:end\n",
        "# orrindel:end\n",
        "# orrindel:start\n",
        "# orrindel:end\n# orrindel:start\n",
        "# orrindel:start\n# orrindel:end\n# orrindel:end\n",
    };
    for (const auto& c : cases) {
        EXPECT_THROW(MarkedBlock::locate(kMarkers, toBytes(c), kFile), MarkedBlock::BrokenMarkers)
            << c;
        // apply must throw too rather than append a second block, which would leave the file with
        // even more unpaired markers.
        EXPECT_THROW(applied(c), MarkedBlock::BrokenMarkers) << c;
    }
}

TEST(MarkedBlock_Remove, TakesOutTheBlockAndItsLineBreak) {
    struct Case {
        std::string content;
        std::optional<std::string> expected;
    };
    // The break after the block goes with it, both bytes of a CRLF included. When the block ends
    // the file, the break before it stays. Without a block the result is nothing, not a copy of
    // the input.
    const Case cases[] = {
        {"a\n\n" + kBlock + "\n", std::string("a\n\n")},
        {"a\n" + kBlock, std::string("a\n")},
        {"a\n" + kBlock + "\nb\n", std::string("a\nb\n")},
        {"a\r\n" + kBlock + "\r\nb\r\n", std::string("a\r\nb\r\n")},
        {"a\nb\n", std::nullopt},
    };
    for (const auto& c : cases) {
        auto removed = MarkedBlock::remove(kMarkers, toBytes(c.content), kFile);
        if (!c.expected) {
            EXPECT_FALSE(removed) << c.content;
            continue;
        }
        ASSERT_TRUE(removed) << c.content;
        EXPECT_EQ(toString(*removed), *c.expected);
    }
}

TEST(MarkedBlock_Remove, UndoesAnAppend) {
    // The blank line that apply adds is a plain LF even though this line ends in CRLF, so the text
    // left over is the original plus "\n".
    const std::string original = "export A=1\r\n";
    const std::string withBlock = applied(original);
    auto removed = MarkedBlock::remove(kMarkers, toBytes(withBlock), kFile);
    ASSERT_TRUE(removed);
    // The blank line put before the block stays.
    EXPECT_EQ(toString(*removed), original + "\n");
}

TEST(MarkedBlock_Errors, SentencesNameTheFile) {
    EXPECT_EQ(std::string(MarkedBlock::BrokenMarkers(kFile).what()),
              ".zshrc has Orrindel marker lines that do not pair up (a missing, repeated or "
              "misplaced start or end line). Nothing was changed. Fix or delete the marker lines "
              "in /home/ada/.zshrc and try again.");
    // Without a saved copy the file was newly created, so the advice is to check or delete it.
    // With a path, the sentence tells where the original content can be copied from.
    EXPECT_EQ(std::string(MarkedBlock::RestoreFailed(kFile, std::nullopt).what()),
              "Orrindel couldn't empty .zshrc, the file it had just created, after a failed "
              "write. It may hold part of what Orrindel was writing. Check /home/ada/.zshrc, or "
              "delete it.");
    EXPECT_EQ(std::string(MarkedBlock::RestoreFailed(kFile, "/h/before").what()),
              "Orrindel couldn't put .zshrc back the way it was. The original content is saved in "
              "File History at /h/before. Copy it over /home/ada/.zshrc to restore the file.");
}

} // namespace
} // namespace orrindel
