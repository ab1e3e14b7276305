/*
 * Checks HKDF extract and expand against published vectors, feeding each extracted key into the
 * expansion.
 */
#include "core/backup/Hkdf.h"

#include "tests/backup/TestVectors.h"

#include <gtest/gtest.h>

using namespace orrindel;
using orrindel::testing::fromHex;
using orrindel::testing::toHex;

// RFC 5869, test cases 1 and 3 (SHA-256): with a salt, and with none.
TEST(Hkdf, Rfc5869Vectors) {
    // Both cases use the same input key, so only salt and info differ.
    const std::vector<std::uint8_t> ikm(22, 0x0b);
    const auto prk1 = hkdf::extract(fromHex("000102030405060708090a0b0c"), ikm);
    EXPECT_EQ(toHex(prk1), "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5");
    // 42 bytes exceed one 32-byte SHA-256 output, so a second, truncated block is exercised.
    EXPECT_EQ(
        toHex(hkdf::expand(prk1.span(), fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    const auto prk3 = hkdf::extract({}, ikm);
    EXPECT_EQ(toHex(prk3), "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04");
    EXPECT_EQ(
        toHex(hkdf::expand(prk3.span(), {}, 42)),
        "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
    // HMAC pads short keys with zeros, so an empty salt equals 32 zero bytes.
    EXPECT_EQ(toHex(hkdf::extract({}, {})),
              toHex(hkdf::extract(std::vector<std::uint8_t>(32, 0), {})));
}
