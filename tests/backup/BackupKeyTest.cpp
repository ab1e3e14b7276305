/*
 * Checks how a password becomes a backup key, and how the record that describes the key is made,
 * encoded and stored. Deriving takes password, salt and rounds; the record keeps the salt, the
 * rounds and the public results, so the same key can be derived again from the password later.
 * Most tests use testRounds, since the cost grows with the rounds. Hooks in Options count
 * derivations and replace the random source.
 */
#include "core/backup/BackupCrypto.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupKeyRecord.h"
#include "core/backup/CryptoFailure.h"
#include "core/store/InMemoryStore.h"

#include "tests/backup/BackupTestSupport.h"

#include <gtest/gtest.h>

using namespace orrindel;
using orrindel::testing::seededOptions;
using orrindel::testing::testRounds;

namespace {

const Bytes salt16(16, 0x5a);

// Two derivations are compared through their public keys, which differ when the private keys do.
Bytes publicKeyOf(std::string_view password, const Bytes& salt, std::uint32_t rounds = testRounds) {
    const auto pk = BackupCrypto::deriveKey(password, salt, rounds).publicKey();
    return Bytes(pk.begin(), pk.end());
}

} // namespace

TEST(BackupKey_Derive, RefusesParametersOutOfRangeBeforeAnyWork) {
    struct Case {
        std::size_t saltLength;
        std::uint32_t rounds;
    };
    // 99'999 and 10'000'001 are refused as rounds, and 15 and 17 as salt lengths on either side of
    // 16. Apart from the last, each case has one bad value, so neither check can hide behind the
    // other.
    for (const Case c : {Case{16, 99'999}, Case{16, 10'000'001}, Case{15, testRounds},
                         Case{17, testRounds}, Case{0, testRounds}, Case{0, 0}}) {
        int observed = 0;
        BackupCrypto::Options options;
        options.keyDerivationObserver = [&] { ++observed; };
        try {
            BackupCrypto::deriveKey("pw", Bytes(c.saltLength, 1), c.rounds, options);
            ADD_FAILURE() << "accepted salt " << c.saltLength << " rounds " << c.rounds;
        } catch (const BackupError& e) {
            EXPECT_EQ(e.kind(), BackupError::Case::invalidParameters);
            EXPECT_STREQ(e.what(), "The backup key settings aren't valid. Nothing was changed.");
        }
        // The observer counts derivations: zero means the parameters were refused before the slow
        // part began.
        EXPECT_EQ(observed, 0);
    }
}

TEST(BackupKey_Derive, SameInputsSameKeyAndNormalisedPassword) {
    const Bytes a = publicKeyOf("caf\u00e9 pass", salt16);
    EXPECT_EQ(a, publicKeyOf("caf\u00e9 pass", salt16));
    // U+0065 U+0301 is the decomposed form of U+00E9.
    EXPECT_EQ(a, publicKeyOf("cafe\u0301 pass", salt16));
    // Normalising only unifies the two ways of writing the accent. It doesn't drop it, so "cafe"
    // stays a different password.
    EXPECT_NE(a, publicKeyOf("cafe pass", salt16));
    EXPECT_NE(a, publicKeyOf("caf\u00e9 pass", Bytes(16, 0x5b)));
    // A single extra round is enough for another key, so a record must keep its rounds exactly.
    EXPECT_NE(a, publicKeyOf("caf\u00e9 pass", salt16, testRounds + 1));
}

TEST(BackupKey_Derive, EmptyPasswordDerivesAKey) {
    EXPECT_EQ(publicKeyOf("", salt16).size(), 32u);
}

TEST(BackupKey_Derive, DefaultRoundsOnce) {
    EXPECT_EQ(BackupCrypto::defaultRounds, 600'000u);
    // The full default cost is paid here, once to make the record and again to check the password.
    const auto record = BackupCrypto::makeKeyRecord("correct horse", BackupCrypto::defaultRounds);
    EXPECT_EQ(record.rounds, 600'000u);
    EXPECT_TRUE(BackupCrypto::isPasswordFor(record, "correct horse"));
}

TEST(BackupKey_Record, PrecomposedAndDecomposedPasswordsShareTheFingerprint) {
    auto options = seededOptions(1);
    const auto record = BackupCrypto::makeKeyRecord("r\u00e9sum\u00e9", testRounds, options);
    EXPECT_TRUE(BackupCrypto::isPasswordFor(record, "re\u0301sume\u0301"));
    EXPECT_FALSE(BackupCrypto::isPasswordFor(record, "resume"));
}

TEST(BackupKey_Record, FieldsAndFreshSaltEachTime) {
    int observed = 0;
    BackupCrypto::Options options;
    options.keyDerivationObserver = [&] { ++observed; };
    const auto a = BackupCrypto::makeKeyRecord("same", testRounds, options);
    // One record costs one derivation. This also shows that the observer does fire, which gives
    // the zero expected for refused parameters its meaning.
    EXPECT_EQ(observed, 1);
    const auto b = BackupCrypto::makeKeyRecord("same", testRounds, options);
    EXPECT_EQ(a.publicKey.size(), 32u);
    EXPECT_EQ(a.salt.size(), 16u);
    EXPECT_EQ(a.rounds, testRounds);
    // The salt and rounds in the record, with the password, must lead back to the same public key.
    const auto pk = BackupCrypto::deriveKey("same", a.salt, testRounds).publicKey();
    EXPECT_EQ(a.publicKey, Bytes(pk.begin(), pk.end()));
    EXPECT_EQ(a.fingerprint, BackupCrypto::fingerprint(pk));
    // The password is the same both times; the fresh salt alone makes the key and the fingerprint
    // differ.
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.publicKey, b.publicKey);
    EXPECT_NE(a.fingerprint, b.fingerprint);
}

TEST(BackupKey_Record, RefusesRoundsAndReportsRandomFailure) {
    for (std::uint32_t rounds : {99'999u, 10'000'001u}) {
        try {
            BackupCrypto::makeKeyRecord("pw", rounds);
            ADD_FAILURE();
        } catch (const BackupError& e) {
            EXPECT_EQ(e.kind(), BackupError::Case::invalidParameters);
        }
    }
    BackupCrypto::Options options;
    // A failing random source must surface as a BackupError of the derivation kind, not as the
    // CryptoFailure thrown here.
    options.random = [](std::span<std::uint8_t>) { throw CryptoFailure("no entropy"); };
    try {
        BackupCrypto::makeKeyRecord("pw", testRounds, options);
        ADD_FAILURE();
    } catch (const BackupError& e) {
        EXPECT_EQ(e.kind(), BackupError::Case::keyDerivationFailed);
        EXPECT_STREQ(e.what(), "Orrindel couldn't derive the backup key. Nothing was changed.");
    }
}

TEST(BackupKey_Json, RoundTripAndExactForm) {
    // 0xfb and 0xff are chosen bytes that put plus signs and slashes into the Base64 text: three
    // times 0xfb gives "+/v7".
    const BackupKeyRecord record{.publicKey = Bytes(32, 0xfb),
                                 .fingerprint = Bytes(32, 0x01),
                                 .salt = Bytes(16, 0xff),
                                 .rounds = 600'000};
    const std::string json = record.json();
    // The form is fixed to the byte: members in alphabetical order, no spaces, slashes escaped. 32
    // bytes take 44 characters with one padding sign, 16 bytes take 24 with two.
    EXPECT_EQ(json, "{\"fingerprint\":\"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=\","
                    "\"publicKey\":\"+\\/v7+\\/v7+\\/v7+\\/v7+\\/v7+\\/v7+\\/v7+\\/v7+\\/v7+\\/"
                    "v7+\\/s=\",\"rounds\":600000,\"salt\":\"\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/\\/"
                    "\\/\\/\\/\\/\\/\\/\\/\\/\\/w==\"}");
    EXPECT_EQ(BackupKeyRecord::decode(json), record);
    // Member order is free; slashes need no escape.
    EXPECT_EQ(
        BackupKeyRecord::decode(R"({"rounds":600000,"salt":"/////////////////////w==",)"
                                R"("publicKey":"+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/s=",)"
                                R"("fingerprint":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE="})"),
        record);
}

TEST(BackupKey_Json, UndecodableValues) {
    // Lacks only the rounds, so that each text below can add its own faulty value. "AA==" is a
    // single zero byte, enough for decoding.
    const char* full = R"("publicKey":"AA==","fingerprint":"AA==","salt":"AA==")";
    // 4294967296 is 2^32, one more than the field can hold; 4294967295 is accepted at the end. The
    // later texts have wrong padding, a space inside the Base64, a missing public key, an array in
    // place of an object, and no JSON at all.
    for (const std::string& text : {
             std::string("{") + full + "}",               // no rounds
             std::string("{") + full + ",\"rounds\":-1}", // negative
             std::string("{") + full + ",\"rounds\":4294967296}",
             std::string("{") + full + ",\"rounds\":1.5}",
             std::string("{") + full + ",\"rounds\":\"600000\"}",
             std::string(R"({"publicKey":"AA=","fingerprint":"AA==","salt":"AA==","rounds":1})"),
             std::string(R"({"publicKey":"A A=","fingerprint":"AA==","salt":"AA==","rounds":1})"),
             std::string(R"({"fingerprint":"AA==","salt":"AA==","rounds":1})"),
             std::string("[]"),
             std::string("not json"),
         }) {
        // A bad text yields an empty result, not an exception.
        EXPECT_FALSE(BackupKeyRecord::decode(text)) << text;
    }
    // No length or range checks when decoding.
    EXPECT_TRUE(BackupKeyRecord::decode(std::string("{") + full + ",\"rounds\":4294967295}"));
}

TEST(BackupKey_Record, KeyringItem) {
    InMemoryStore store;
    const BackupKeyRecord record{.publicKey = Bytes(32, 1),
                                 .fingerprint = Bytes(32, 2),
                                 .salt = Bytes(16, 3),
                                 .rounds = 100'000};
    const RawItem item = record.item(store);
    EXPECT_EQ(item.service, "mem-backup-key");
    EXPECT_EQ(item.account, "current");
    EXPECT_FALSE(item.label);
    EXPECT_FALSE(item.generic);
    // The item's value is the record's JSON, so a record read from a keyring goes through the same
    // decoding.
    EXPECT_EQ(BackupKeyRecord::decode(toString(item.value)), record);
}
