// Errors of the layers below, in the same program as the errors of project files. Two of them
// once shared their names with error classes here: one class's vtable then served both, and
// throwing either could crash.
#include "core/platform/FileError.h"
#include "core/store/TrashError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orrindel {
namespace {

TEST(LowerLayerErrors, PlatformFileErrorKeepsItsOwnMessage) {
    try {
        throw FileError("write", "/x/a", ENOSPC);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "couldn't write /x/a (No space left on device)");
    }
}

TEST(LowerLayerErrors, RecentlyDeletedErrorKeepsItsOwnMessage) {
    try {
        throw TrashError::notVerified("API_KEY");
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Orrindel couldn't save a copy of API_KEY to Recently Deleted, "
                                   "so nothing was changed.");
    }
}

} // namespace
} // namespace orrindel
