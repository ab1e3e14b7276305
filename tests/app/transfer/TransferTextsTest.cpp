/*
 * Checks that the sentences TransferTexts builds about plain-text files and unexpanded values
 * change with the number of secrets: one is "it" and "This was", two are "them" and "These were".
 * The functions need only a path and a count, so no model or store is set up.
 */
#include "app/transfer/TransferTexts.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

// What is said of the secrets a file holds, or of the names to check, agrees with their number.
TEST(TransferTexts, SentencesAgreeWithTheirCount) {
    // One row for each number, holding the full sentences, so that a change to any word shows up
    // here.
    const struct Case {
        std::size_t count;
        const char* imported;
        const char* exported;
        const char* check;
    } cases[] = {
        {1, "~/web/.env still holds it in plain text. Delete it when your commands use kelto.",
         "~/web/.env holds it in plain text. Delete it when you no longer need it.",
         "This was imported exactly as written, but a shell would have expanded or unescaped it."},
        {2, "~/web/.env still holds them in plain text. Delete it when your commands use kelto.",
         "~/web/.env holds them in plain text. Delete it when you no longer need it.",
         "These were imported exactly as written, but a shell would have expanded or unescaped "
         "them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(TransferTexts::importedFileStillHolds("~/web/.env", c.count), c.imported);
        EXPECT_EQ(TransferTexts::exportedFileHolds("~/web/.env", c.count), c.exported);
        EXPECT_EQ(TransferTexts::checkAfterImportNote(c.count), c.check);
    }
}

} // namespace
} // namespace orrindel
