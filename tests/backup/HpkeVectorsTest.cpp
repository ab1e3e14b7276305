/*
 * Checks the HPKE implementation against a file of test vectors, from key derivation and
 * encapsulation through the key schedule to sealing, opening and exporting. Sender and recipient
 * contexts are set up from the same vector and must stay in step, since each successful message
 * advances a sequence number. The last tests use fixed keys to show how damaged messages and a bad
 * public key are handled.
 */
#include "core/backup/CryptoFailure.h"
#include "core/backup/Hpke.h"

#include "tests/backup/TestVectors.h"

#include <gtest/gtest.h>

using namespace orrindel;
using orrindel::testing::fromHex;
using orrindel::testing::toHex;

namespace {

constexpr const char* file = "hpke-x25519-sha256-chacha20poly1305.json";

// Finds the base-mode vector for the one suite implemented here. The result points into all, which
// has to outlive it, and is null when nothing matches, so callers assert on it first.
const nlohmann::json* baseSuite(const nlohmann::json& all) {
    for (const auto& v : all)
        if (v["mode"] == 0 && v["kem_id"] == hpke::kemId && v["kdf_id"] == hpke::kdfId &&
            v["aead_id"] == hpke::aeadId)
            return &v;
    return nullptr;
}

} // namespace

TEST(Hpke_Vectors, KeyPairsSharedSecretAndKeySchedule) {
    ORRINDEL_LOAD_VECTORS(all, file);
    const auto* v = baseSuite(all);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(toHex(hpke::deriveKeyPairRaw(fromHex((*v)["ikmE"]))), (*v)["skEm"]);
    EXPECT_EQ(toHex(hpke::deriveKeyPairRaw(fromHex((*v)["ikmR"]))), (*v)["skRm"]);

    auto ephemeral = X25519PrivateKey::fromRaw(fromHex((*v)["skEm"]));
    auto recipient = X25519PrivateKey::fromRaw(fromHex((*v)["skRm"]));
    EXPECT_EQ(toHex(ephemeral.publicKey()), (*v)["pkEm"]);
    EXPECT_EQ(toHex(recipient.publicKey()), (*v)["pkRm"]);

    // Normally the ephemeral key would be random; passing in the vector's key makes the output
    // comparable.
    auto encap = hpke::encapsulate(fromHex((*v)["pkRm"]), ephemeral);
    EXPECT_EQ(toHex(encap.encapsulatedKey), (*v)["enc"]);
    EXPECT_EQ(toHex(encap.sharedSecret), (*v)["shared_secret"]);
    EXPECT_EQ(toHex(hpke::decapsulate(fromHex((*v)["enc"]), recipient)), (*v)["shared_secret"]);

    auto ks = hpke::keySchedule(fromHex((*v)["shared_secret"]), fromHex((*v)["info"]));
    EXPECT_EQ(toHex(ks.keyScheduleContext), (*v)["key_schedule_context"]);
    EXPECT_EQ(toHex(ks.secret), (*v)["secret"]);
    EXPECT_EQ(toHex(ks.key), (*v)["key"]);
    EXPECT_EQ(toHex(ks.baseNonce), (*v)["base_nonce"]);
    EXPECT_EQ(toHex(ks.exporterSecret), (*v)["exporter_secret"]);
}

// Both contexts live through the whole loop, and message i opens only at sequence number i, so the
// vectors must be used in file order.
TEST(Hpke_Vectors, EveryEncryptionSealsAndOpensInSequence) {
    ORRINDEL_LOAD_VECTORS(all, file);
    const auto* v = baseSuite(all);
    ASSERT_NE(v, nullptr);
    const auto info = fromHex((*v)["info"]);
    auto ephemeral = X25519PrivateKey::fromRaw(fromHex((*v)["skEm"]));
    auto sender = hpke::setupBaseSender(fromHex((*v)["pkRm"]), info, ephemeral);
    EXPECT_EQ(toHex(sender.encapsulatedKey), (*v)["enc"]);
    auto recipient = hpke::setupBaseRecipient(
        fromHex((*v)["enc"]), X25519PrivateKey::fromRaw(fromHex((*v)["skRm"])), info);

    const auto& encryptions = (*v)["encryptions"];
    // With 257 messages the sequence runs from 0 to 256 and so carries into a second byte of the
    // nonce.
    ASSERT_EQ(encryptions.size(), 257u);
    for (std::size_t i = 0; i < encryptions.size(); ++i) {
        const auto& e = encryptions[i];
        const auto aad = fromHex(e["aad"]);
        const auto pt = fromHex(e["pt"]);
        // Asserted, since after one mismatch the remaining messages would say little.
        ASSERT_EQ(toHex(sender.context.seal(aad, pt)), e["ct"]) << "encryption " << i;
        auto opened = recipient.open(aad, fromHex(e["ct"]));
        ASSERT_TRUE(opened) << "encryption " << i;
        ASSERT_EQ(*opened, pt) << "encryption " << i;
    }
}

TEST(Hpke_Vectors, Exports) {
    ORRINDEL_LOAD_VECTORS(all, file);
    const auto* v = baseSuite(all);
    ASSERT_NE(v, nullptr);
    auto recipient = hpke::setupBaseRecipient(fromHex((*v)["enc"]),
                                              X25519PrivateKey::fromRaw(fromHex((*v)["skRm"])),
                                              fromHex((*v)["info"]));
    ASSERT_FALSE((*v)["exports"].empty());
    for (const auto& x : (*v)["exports"]) {
        // Exports come from the exporter secret and need no message to be opened first.
        EXPECT_EQ(toHex(recipient.exportSecret(fromHex(x["exporter_context"]), x["L"])),
                  x["exported_value"]);
    }
}

TEST(Hpke_Context, ChangedCiphertextOrAadDoesNotOpenAndKeepsTheSequence) {
    auto recipientKey = X25519PrivateKey::fromRaw(std::vector<std::uint8_t>(32, 7));
    auto ephemeral = X25519PrivateKey::fromRaw(std::vector<std::uint8_t>(32, 9));
    const std::vector<std::uint8_t> info{'i'}, aad{'a'}, pt{'p', 't'};
    auto sender = hpke::setupBaseSender(recipientKey.publicKey(), info, ephemeral);
    auto ct = sender.context.seal(aad, pt);
    auto recipient = hpke::setupBaseRecipient(sender.encapsulatedKey, recipientKey, info);
    auto bad = ct;
    bad[0] ^= 1;
    // These three attempts must fail without advancing the sequence. If one of them did, the
    // intact message, sealed at number 0, could no longer be opened below.
    EXPECT_FALSE(recipient.open(aad, bad));
    EXPECT_FALSE(recipient.open(std::vector<std::uint8_t>{'b'}, ct));
    // 15 bytes are fewer than the 16-byte Poly1305 tag, so this checks that the length is tested
    // before the tag is split off.
    EXPECT_FALSE(recipient.open(aad, std::vector<std::uint8_t>(15, 0)));
    auto opened = recipient.open(aad, ct);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, pt);
}

TEST(Hpke_Context, SmallOrderRecipientKeyIsRefused) {
    auto ephemeral = X25519PrivateKey::fromRaw(std::vector<std::uint8_t>(32, 9));
    // The all-zero point has order one: every shared secret with it is zero.
    EXPECT_THROW(hpke::setupBaseSender(std::vector<std::uint8_t>(32, 0), {}, ephemeral),
                 CryptoFailure);
}
