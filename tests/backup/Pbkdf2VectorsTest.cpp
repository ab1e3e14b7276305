/*
 * Derives keys with pbkdf2HmacSha256 for the entries of a JSON vector file and compares their hex
 * with the expected text. Both tests share checkVectors, which runs one part of the file, split by
 * each entry's slow flag, so the expensive part runs only when the environment asks for it.
 */
#include "core/backup/Pbkdf2.h"

#include "tests/backup/TestVectors.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orrindel;
using orrindel::testing::fromHex;
using orrindel::testing::toHex;

namespace {

void checkVectors(bool slow) {
    ORRINDEL_LOAD_VECTORS(all, "pbkdf2-sha256.json");
    std::size_t checked = 0;
    for (const auto& v : all) {
        // An entry without a slow flag counts as fast.
        if (v.value("slow", false) != slow)
            continue;
        const auto dk = pbkdf2HmacSha256(fromHex(v["password_hex"]), fromHex(v["salt_hex"]),
                                         v["iterations"], v["dkLen"]);
        EXPECT_EQ(toHex(dk), v["dk_hex"]) << v["source"];
        ++checked;
    }
    // Without this, a file with no entry of the wanted speed would pass unchecked.
    EXPECT_GT(checked, 0u);
}

} // namespace

TEST(Pbkdf2_Vectors, EveryVector) {
    checkVectors(false);
}

// Sixteen million rounds take several seconds; run with ORRINDEL_SLOW_TESTS=1.
TEST(Pbkdf2_Vectors, SlowVector) {
    if (!std::getenv("ORRINDEL_SLOW_TESTS"))
        GTEST_SKIP() << "set ORRINDEL_SLOW_TESTS=1 to run the slow vector";
    checkVectors(true);
}
