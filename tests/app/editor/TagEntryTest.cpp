// The tag field's rules: committing through the tag rule, the comma, suggestions, removal.

#include "app/editor/TagEntry.h"
#include "core/store/TagRule.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

using Tags = std::vector<std::string>;
// Also serves as an error already on show before a call, which reveals whether that call keeps or
// clears it.
const std::string kHint(TagRule::hint);

TEST(TagEntry, CommitFollowsTheTagRule) {
    struct Case {
        const char* what;
        TagEntry before;
        TagEntry after;
    };
    // Each entry is listed as tags, input, error. Blank input returns early with everything
    // untouched, while a refusal keeps the input and sets the hint.
    const Case cases[] = {
        {"empty input changes nothing", {{"a"}, "", kHint}, {{"a"}, "", kHint}},
        {"blanks keep the error", {{"a"}, "  \t", kHint}, {{"a"}, "  \t", kHint}},
        {"trimmed and lower-cased", {{}, "  Deploy ", {}}, {{"deploy"}, "", {}}},
        {"one # dropped", {{}, "#Deploy", {}}, {{"deploy"}, "", {}}},
        {"two # refused", {{}, "##deploy", {}}, {{}, "##deploy", kHint}},
        {"# alone refused", {{}, "#", {}}, {{}, "#", kHint}},
        {"two words refused", {{}, "two words", {}}, {{}, "two words", kHint}},
        {"33 letters refused", {{}, std::string(33, 'a'), {}}, {{}, std::string(33, 'a'), kHint}},
        {"existing tag clears field and error", {{"a", "b"}, "b", kHint}, {{"a", "b"}, "", {}}},
        {"the whole list is sorted",
         {{"gamma", "alpha"}, "beta", {}},
         {{"alpha", "beta", "gamma"}, "", {}}},
    };
    for (const auto& c : cases) {
        // The commit changes the entry in place, so it runs on a copy of the const case.
        TagEntry entry = c.before;
        entry.commit();
        EXPECT_EQ(entry, c.after) << c.what;
    }
}

TEST(TagEntry, ATrailingCommaCommitsOnlyTheLastOne) {
    TagEntry entry;
    entry.setInput("#Deploy,");
    EXPECT_EQ(entry, (TagEntry{{"deploy"}, "", {}}));

    TagEntry pasted;
    // A comma inside the text commits nothing by itself; it stays in the input, and the later
    // commit refuses it.
    pasted.setInput("a,b");
    EXPECT_EQ(pasted, (TagEntry{{}, "a,b", {}}));
    pasted.commit();
    EXPECT_EQ(pasted.error, kHint);

    TagEntry trailing;
    // Only the final comma is taken off, leaving "alpha,beta", which is refused whole and not
    // split into two tags.
    trailing.setInput("alpha,beta,");
    EXPECT_EQ(trailing, (TagEntry{{}, "alpha,beta", kHint}));
    // Typing alone does not clear the error.
    trailing.setInput("alpha");
    EXPECT_EQ(trailing.error, kHint);
}

TEST(TagEntry, SuggestionsArePrefixMatchesSkippingTagsAtMostSix) {
    // Seven of these start with "de", so the limit of six cuts off "dep". Results keep this order
    // and are not sorted.
    const Tags inUse = {"dev", "deploy", "design", "docs", "demo", "debug", "delta", "dep"};
    EXPECT_EQ(TagEntry::matchingSuggestions("de", inUse, {}),
              (Tags{"dev", "deploy", "design", "demo", "debug", "delta"}));
    // Tags already on the entry are skipped before the limit counts, so "dep" moves into the place
    // "deploy" frees.
    EXPECT_EQ(TagEntry::matchingSuggestions("de", inUse, {"deploy"}),
              (Tags{"dev", "design", "demo", "debug", "delta", "dep"}));
    EXPECT_EQ(TagEntry::matchingSuggestions(" DE\t", inUse, {}),
              TagEntry::matchingSuggestions("de", inUse, {}));
    // Unlike a commit, matching does not drop a leading #, so nothing is found.
    EXPECT_TRUE(TagEntry::matchingSuggestions("#de", inUse, {}).empty());
    EXPECT_TRUE(TagEntry::matchingSuggestions("  ", inUse, {}).empty());
    EXPECT_EQ(TagEntry::matchingSuggestions("dev", inUse, {}), (Tags{"dev"}));
}

TEST(TagEntry, ChoosingAndRemoving) {
    TagEntry entry{{"b"}, "de", kHint};
    // The chosen tag replaces the typed prefix, so both input and error are cleared.
    entry.choose("deploy");
    EXPECT_EQ(entry, (TagEntry{{"b", "deploy"}, "", {}}));
    entry.error = kHint;
    entry.input = "x";
    // Removal touches only the list; text being typed and its error stay.
    entry.remove("b");
    EXPECT_EQ(entry, (TagEntry{{"deploy"}, "x", kHint}));
}

} // namespace
} // namespace orrindel
