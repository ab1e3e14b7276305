// The editor's draft: differences from the stored secret, following reloads, the pending tag.

#include "app/editor/SecretDraft.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

// Arguments passed as nullopt stay unset in the metadata, so a test can tell a value never stored
// from an empty one.
SecretSummary summary(std::string name, std::optional<std::string> note,
                      std::optional<std::vector<std::string>> tags,
                      std::optional<bool> hide = std::nullopt) {
    SecretSummary s;
    s.project = "my-app";
    s.name = std::move(name);
    s.metadata.note = std::move(note);
    s.metadata.tags = std::move(tags);
    s.metadata.hideInAgentOutput = hide;
    return s;
}

TEST(SecretDraft, StartsFromTheSummaryAndComparesWithoutThePendingTag) {
    const auto stored = summary("API_KEY", std::nullopt, std::nullopt);
    SecretDraft draft = SecretDraft::from(stored);
    // A missing note and missing tags become an empty string and an empty list, but the hide
    // choice stays nullopt so that "no choice made" survives.
    EXPECT_EQ(draft, (SecretDraft{"API_KEY", "", {}, std::nullopt, ""}));
    EXPECT_TRUE(draft.effectiveHideInAgentOutput());
    // Half-typed tag text is not yet part of the secret, so it alone must not count as a
    // difference.
    draft.pendingTag = "x";
    EXPECT_FALSE(draft.differs(stored));
    draft.hideInAgentOutput = true;
    EXPECT_TRUE(draft.differs(stored)); // an explicit choice differs from none
}

TEST(SecretDraft, FollowKeepsEditedFieldsAndTakesTheRest) {
    const auto old = summary("API_KEY", "old note", std::vector<std::string>{"a"});
    const auto updated = summary("API_KEY", "new note", std::vector<std::string>{"a", "b"}, false);
    SecretDraft draft = SecretDraft::from(old);
    draft.note = "mine";
    // Each field is compared with the old summary: only the note departs from it and is kept,
    // while the untouched tags and hide choice move to the updated values.
    draft.follow(old, updated);
    EXPECT_EQ(draft.note, "mine");
    EXPECT_EQ(draft.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(draft.hideInAgentOutput, std::optional<bool>(false));
}

TEST(SecretDraft, CommitPendingTag) {
    // A blank pending tag counts as nothing to commit, so the commit succeeds, empties the field
    // and adds no tag.
    SecretDraft draft{"A", "", {"zeta"}, std::nullopt, " \t"};
    EXPECT_FALSE(draft.hasPendingTag());
    EXPECT_TRUE(draft.commitPendingTag());
    EXPECT_EQ(draft.pendingTag, "");

    draft.pendingTag = "#Alpha";
    EXPECT_TRUE(draft.commitPendingTag());
    EXPECT_EQ(draft.tags, (std::vector<std::string>{"alpha", "zeta"}));

    // A refused commit leaves both the text and the list alone, so the typing can be corrected.
    draft.pendingTag = "bad tag";
    EXPECT_FALSE(draft.commitPendingTag());
    EXPECT_EQ(draft.pendingTag, "bad tag");
    EXPECT_EQ(draft.tags, (std::vector<std::string>{"alpha", "zeta"}));
}

} // namespace
} // namespace orrindel
