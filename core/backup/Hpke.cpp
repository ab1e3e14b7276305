/*
 * Builds HPKE base mode from X25519, HKDF and ChaCha20-Poly1305. The sender's encapsulate and the
 * recipient's decapsulate arrive at the same shared secret, keySchedule turns it and the info into
 * a key, a base nonce and an exporter secret, and Context uses these for the messages. Each
 * message's nonce comes from a sequence number that starts at zero on both sides, so messages must
 * be opened in the order they were sealed.
 */
#include "core/backup/Hpke.h"

#include "core/backup/ChaCha20Poly1305.h"
#include "core/backup/CryptoFailure.h"
#include "core/backup/Hkdf.h"

#include <limits>
#include <string_view>

namespace orrindel::hpke {
namespace {

constexpr std::uint8_t modeBase = 0x00;
constexpr std::size_t nSecret = 32;
constexpr std::size_t nk = chacha20poly1305::keyLength;
constexpr std::size_t nn = chacha20poly1305::nonceLength;
constexpr std::size_t nh = hkdf::hashLength;

void append(Bytes& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
void append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
// High byte first, whatever the machine's own order: 0x0020 becomes 00 20.
void appendU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Five bytes, "KEM" then 00 20. The KEM steps use this and the key schedule uses hpkeSuiteId,
// which keeps the derivations of the two stages apart.
Bytes kemSuiteId() {
    Bytes id;
    append(id, "KEM");
    appendU16(id, kemId);
    return id;
}

Bytes hpkeSuiteId() {
    Bytes id;
    append(id, "HPKE");
    appendU16(id, kemId);
    appendU16(id, kdfId);
    appendU16(id, aeadId);
    return id;
}

// The labelled inputs carry key material, so they live in wiped buffers.
SecureBytes labeledExtract(std::span<const std::uint8_t> suiteId,
                           std::span<const std::uint8_t> salt, std::string_view label,
                           std::span<const std::uint8_t> ikm) {
    const std::string_view version = "HPKE-v1";
    // Sized exactly up front, so the four copies below fill it without growing it and leaving
    // stray copies of the key material behind.
    SecureBytes labeled(version.size() + suiteId.size() + label.size() + ikm.size());
    auto* p = labeled.data();
    p = std::copy(version.begin(), version.end(), p);
    p = std::copy(suiteId.begin(), suiteId.end(), p);
    p = std::copy(label.begin(), label.end(), p);
    std::copy(ikm.begin(), ikm.end(), p);
    return hkdf::extract(salt, labeled.span());
}

// The length is written into the labelled info, so asking for 16 and for 32 bytes gives unrelated
// results, not one a prefix of the other. The two-byte field sets the limit checked here;
// hkdf::expand then applies its lower one of 8160.
SecureBytes labeledExpand(std::span<const std::uint8_t> suiteId, std::span<const std::uint8_t> prk,
                          std::string_view label, std::span<const std::uint8_t> info,
                          std::size_t length) {
    if (length > std::numeric_limits<std::uint16_t>::max())
        throw CryptoFailure("HPKE expand length");
    Bytes labeled;
    appendU16(labeled, static_cast<std::uint16_t>(length));
    append(labeled, "HPKE-v1");
    append(labeled, suiteId);
    append(labeled, label);
    append(labeled, info);
    return hkdf::expand(prk, labeled, length);
}

// The Diffie-Hellman result is not used as a key directly. Mixing in kemContext ties the shared
// secret to both public keys.
SecureBytes extractAndExpand(std::span<const std::uint8_t> dh,
                             std::span<const std::uint8_t> kemContext) {
    const Bytes suite = kemSuiteId();
    SecureBytes eaePrk = labeledExtract(suite, {}, "eae_prk", dh);
    return labeledExpand(suite, eaePrk.span(), "shared_secret", kemContext, nSecret);
}

// Encapsulated key first, recipient key second. Both sides must join them in this order or their
// secrets differ.
Bytes kemContext(std::span<const std::uint8_t> enc, std::span<const std::uint8_t> pkR) {
    Bytes context;
    append(context, enc);
    append(context, pkR);
    return context;
}

} // namespace

// Deterministic: the same input gives the same private key, so ikm needs the same secrecy as the
// key itself.
SecureBytes deriveKeyPairRaw(std::span<const std::uint8_t> ikm) {
    const Bytes suite = kemSuiteId();
    SecureBytes prk = labeledExtract(suite, {}, "dkp_prk", ikm);
    return labeledExpand(suite, prk.span(), "sk", {}, X25519PrivateKey::length);
}

X25519PrivateKey deriveKeyPair(std::span<const std::uint8_t> ikm) {
    SecureBytes raw = deriveKeyPairRaw(ikm);
    return X25519PrivateKey::fromRaw(raw.span());
}

Encapsulation encapsulate(std::span<const std::uint8_t> recipientPublicKey,
                          const X25519PrivateKey& ephemeral) {
    SecureBytes dh = ephemeral.sharedSecret(recipientPublicKey);
    const X25519PublicKey enc = ephemeral.publicKey();
    return {extractAndExpand(dh.span(), kemContext(enc, recipientPublicKey)), enc};
}

SecureBytes decapsulate(std::span<const std::uint8_t> encapsulatedKey,
                        const X25519PrivateKey& recipient) {
    SecureBytes dh = recipient.sharedSecret(encapsulatedKey);
    // Computed from the private key, so the secrets agree only if the sender used the matching
    // public key.
    const X25519PublicKey pkR = recipient.publicKey();
    return extractAndExpand(dh.span(), kemContext(encapsulatedKey, pkR));
}

// The context is the mode byte and two 32-byte hashes, 65 bytes in all. Base mode has no
// pre-shared key, yet its empty id is still hashed and an empty key is still extracted, since both
// are part of the format.
KeySchedule keySchedule(std::span<const std::uint8_t> sharedSecret,
                        std::span<const std::uint8_t> info) {
    const Bytes suite = hpkeSuiteId();
    SecureBytes pskIdHash = labeledExtract(suite, {}, "psk_id_hash", {});
    SecureBytes infoHash = labeledExtract(suite, {}, "info_hash", info);
    KeySchedule ks;
    ks.keyScheduleContext.push_back(modeBase);
    append(ks.keyScheduleContext, pskIdHash.span());
    append(ks.keyScheduleContext, infoHash.span());
    // The shared secret goes in as the salt, and the input keying material is the empty pre-shared
    // key.
    ks.secret = labeledExtract(suite, sharedSecret, "secret", {});
    ks.key = labeledExpand(suite, ks.secret.span(), "key", ks.keyScheduleContext, nk);
    ks.baseNonce = labeledExpand(suite, ks.secret.span(), "base_nonce", ks.keyScheduleContext, nn);
    ks.exporterSecret = labeledExpand(suite, ks.secret.span(), "exp", ks.keyScheduleContext, nh);
    return ks;
}

Context::Context(KeySchedule schedule)
    : key_(std::move(schedule.key)), baseNonce_(std::move(schedule.baseNonce)),
      exporterSecret_(std::move(schedule.exporterSecret)) {}

// Only the last eight of the twelve bytes change. For sequence 258 (0x0102), 0x02 is XORed into
// byte 11 and 0x01 into byte 10; for sequence 0 the result is the base nonce itself.
SecureBytes Context::nextNonce() const {
    SecureBytes nonce(baseNonce_.span());
    // The sequence number, big-endian over the nonce's last bytes, XORed in.
    for (std::size_t i = 0; i < sizeof(sequence_); ++i)
        nonce[nn - 1 - i] ^= static_cast<std::uint8_t>(sequence_ >> (8 * i));
    return nonce;
}

void Context::advance() {
    if (sequence_ == std::numeric_limits<std::uint64_t>::max())
        throw CryptoFailure("HPKE message limit");
    ++sequence_;
}

void Context::seal(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
                   std::span<std::uint8_t> out) {
    // Checked before encrypting, so that advance cannot throw once a ciphertext has been written.
    // Wrapping round to zero would reuse a nonce under the same key.
    if (sequence_ == std::numeric_limits<std::uint64_t>::max())
        throw CryptoFailure("HPKE message limit");
    SecureBytes nonce = nextNonce();
    chacha20poly1305::seal(key_.span(), nonce.span(), aad, plaintext, out);
    // Reached only when sealing succeeded; a throw above leaves the sequence number as it was.
    advance();
}

Bytes Context::seal(std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext) {
    Bytes out(plaintext.size() + chacha20poly1305::tagLength);
    seal(aad, plaintext, out);
    return out;
}

// Input too short for a tag and an exhausted sequence are reported as absent, just like a tag that
// does not verify. After a failure the next call tries the same nonce again, so one bad ciphertext
// does not put the recipient out of step.
std::optional<Bytes> Context::open(std::span<const std::uint8_t> aad,
                                   std::span<const std::uint8_t> ciphertext) {
    if (ciphertext.size() < chacha20poly1305::tagLength ||
        sequence_ == std::numeric_limits<std::uint64_t>::max())
        return std::nullopt;
    SecureBytes nonce = nextNonce();
    Bytes out(ciphertext.size() - chacha20poly1305::tagLength);
    if (!chacha20poly1305::open(key_.span(), nonce.span(), aad, ciphertext, out))
        return std::nullopt;
    advance();
    return out;
}

// Doesn't touch the sequence number, so it can be called at any point between messages and gives
// the same bytes for the same context and length.
SecureBytes Context::exportSecret(std::span<const std::uint8_t> exporterContext,
                                  std::size_t length) const {
    return labeledExpand(hpkeSuiteId(), exporterSecret_.span(), "sec", exporterContext, length);
}

// The ephemeral key must not be used twice for the same recipient and info: the schedule would
// come out the same and its nonces would start again from zero.
Sender setupBaseSender(std::span<const std::uint8_t> recipientPublicKey,
                       std::span<const std::uint8_t> info, const X25519PrivateKey& ephemeral) {
    Encapsulation e = encapsulate(recipientPublicKey, ephemeral);
    return Sender{e.encapsulatedKey, Context(keySchedule(e.sharedSecret.span(), info))};
}

// Both sides must pass the same info. A different one raises no error here but gives other keys,
// which shows up when open returns nothing.
Context setupBaseRecipient(std::span<const std::uint8_t> encapsulatedKey,
                           const X25519PrivateKey& recipient, std::span<const std::uint8_t> info) {
    SecureBytes shared = decapsulate(encapsulatedKey, recipient);
    return Context(keySchedule(shared.span(), info));
}

} // namespace orrindel::hpke
