#include "app/backups/RestoreTexts.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

// The note over the items a restore skipped agrees with their number.
TEST(RestoreTexts, TheSkippedNoteAgreesWithTheCount) {
    const struct Case {
        std::size_t count;
        const char* note;
    } cases[] = {
        {1, "This exists here now, added on another computer or since you opened this backup."},
        {2, "These exist here now, added on another computer or since you opened this backup."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restoreSkippedNote(c.count).toStdString(), c.note) << c.count;
}

} // namespace
} // namespace orrindel
