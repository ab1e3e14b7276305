/*
 * Turns a password into an X25519 key and seals or opens backup files with it. makeKeyRecord draws
 * a salt and keeps the public key, its fingerprint, the salt and the rounds, so seal needs no
 * password. seal writes those parameters except the public key into the file; open parses them
 * back, derives the key again and compares fingerprints before it decrypts. seal and parse must
 * agree on field order and widths. A CryptoFailure caught here becomes a BackupError case.
 */
#include "core/backup/BackupCrypto.h"

#include "core/backup/BackupError.h"
#include "core/backup/CryptoFailure.h"
#include "core/backup/Hpke.h"
#include "core/backup/PasswordBytes.h"
#include "core/backup/Pbkdf2.h"
#include "core/platform/Sha256.h"
#include "core/platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel::BackupCrypto {
namespace {

using Case = BackupError::Case;

bool roundsInRange(std::uint32_t rounds) {
    return rounds >= minRounds && rounds <= maxRounds;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The putU functions write big-endian and move the caller's pointer themselves; the caller
// provides the room. putU32 of 600,000 (0x000927C0) writes 00 09 27 C0.
void putU16(std::uint8_t*& p, std::uint16_t v) {
    *p++ = static_cast<std::uint8_t>(v >> 8);
    *p++ = static_cast<std::uint8_t>(v);
}
void putU32(std::uint8_t*& p, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = static_cast<std::uint8_t>(v >> shift);
}
void putU64(std::uint8_t*& p, std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8)
        *p++ = static_cast<std::uint8_t>(v >> shift);
}
// Unlike the putU functions, this leaves the caller's pointer alone, so the result must be
// assigned back or the next field overwrites this one.
std::uint8_t* put(std::uint8_t* p, std::span<const std::uint8_t> bytes) {
    return std::copy(bytes.begin(), bytes.end(), p);
}

// Reads fields front to back; running short is a damaged file.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Returns a view into the input, not a copy, so it lives only as long as the caller's bytes.
    // position_ never passes the end, which keeps the subtraction from wrapping.
    std::span<const std::uint8_t> take(std::size_t n) {
        if (bytes_.size() - position_ < n)
            throw BackupError(Case::damaged);
        auto out = bytes_.subspan(position_, n);
        position_ += n;
        return out;
    }
    // Reads n bytes as a big-endian number, so 00 10 gives 16. n must be at most 8, or the leading
    // bytes are shifted out.
    std::uint64_t number(std::size_t n) {
        std::uint64_t v = 0;
        for (auto b : take(n))
            v = (v << 8) | b;
        return v;
    }
    std::size_t left() const { return bytes_.size() - position_; }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(position_); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace

X25519PrivateKey deriveKey(std::string_view password, std::span<const std::uint8_t> salt,
                           std::uint32_t rounds, const Options& options) {
    if (salt.size() != saltLength || !roundsInRange(rounds))
        throw BackupError(Case::invalidParameters);
    // Runs after the parameter checks and before the slow work, so a rejected call isn't counted
    // but a derivation that later fails is.
    if (options.keyDerivationObserver)
        options.keyDerivationObserver();
    const SecureBytes passwordBytes = orrindel::passwordBytes(password);
    try {
        SecureBytes derived =
            pbkdf2HmacSha256(passwordBytes.span(), salt, rounds, derivedKeyLength);
        return X25519PrivateKey::fromRaw(derived.span());
    } catch (const CryptoFailure&) {
        throw BackupError(Case::keyDerivationFailed);
    }
}

BackupKeyRecord makeKeyRecord(std::string_view password, std::uint32_t rounds,
                              const Options& options) {
    // deriveKey checks this too; checking first means no random bytes are drawn for a rejected
    // call.
    if (!roundsInRange(rounds))
        throw BackupError(Case::invalidParameters);
    Bytes salt(saltLength);
    try {
        options.random(salt);
    } catch (const CryptoFailure&) {
        throw BackupError(Case::keyDerivationFailed);
    }
    const X25519PrivateKey key = deriveKey(password, salt, rounds, options);
    X25519PublicKey publicKey;
    try {
        publicKey = key.publicKey();
    } catch (const CryptoFailure&) {
        throw BackupError(Case::keyDerivationFailed);
    }
    return BackupKeyRecord{.publicKey = Bytes(publicKey.begin(), publicKey.end()),
                           .fingerprint = fingerprint(publicKey),
                           .salt = std::move(salt),
                           .rounds = rounds};
}

Bytes fingerprint(const X25519PublicKey& publicKey) {
    const Sha256Digest digest = sha256(publicKey);
    return Bytes(digest.begin(), digest.end());
}

// Costs one full derivation. A record whose salt length or rounds are out of range throws
// invalidParameters instead of returning false.
bool isPasswordFor(const BackupKeyRecord& record, std::string_view password,
                   const Options& options) {
    const X25519PrivateKey key = deriveKey(password, record.salt, record.rounds, options);
    try {
        return fingerprint(key.publicKey()) == record.fingerprint;
    } catch (const CryptoFailure&) {
        throw BackupError(Case::keyDerivationFailed);
    }
}

Bytes seal(std::span<const std::uint8_t> plaintext, const BackupKeyRecord& record,
           const Options& options) {
    if (record.publicKey.size() != 32)
        throw BackupError(Case::invalidParameters);
    // The fingerprint must belong to this public key, since open later compares it with the
    // derived key's. The four-iterator comparison also requires exactly 32 bytes, which the fixed
    // header layout relies on when the fingerprint is copied below.
    const Sha256Digest digest = sha256(record.publicKey);
    if (!std::equal(digest.begin(), digest.end(), record.fingerprint.begin(),
                    record.fingerprint.end()) ||
        record.salt.size() != saltLength || !roundsInRange(record.rounds))
        throw BackupError(Case::invalidParameters);

    std::optional<hpke::Sender> sender;
    try {
        // Each file gets its own ephemeral key, so sealing the same plaintext twice under one
        // record gives different files.
        const X25519PrivateKey ephemeral = X25519PrivateKey::generate(options.random);
        sender.emplace(hpke::setupBaseSender(record.publicKey, bytesOf(info), ephemeral));
    } catch (const CryptoFailure&) {
        throw BackupError(Case::damaged);
    }
    if (sender->encapsulatedKey.size() != hpke::encapsulatedKeyLength)
        throw BackupError(Case::sealFailed);

    // A 100-byte plaintext gives 116 bytes of ciphertext and a file of 113 + 116 = 229 bytes.
    const std::size_t ciphertextLength = plaintext.size() + tagLength;
    Bytes file(prefixLength + ciphertextLength);
    std::uint8_t* p = put(file.data(), bytesOf(magic));
    putU16(p, version);
    p = put(p, record.fingerprint);
    putU16(p, saltLength);
    p = put(p, record.salt);
    putU32(p, record.rounds);
    putU16(p, hpke::encapsulatedKeyLength);
    p = put(p, sender->encapsulatedKey);
    putU64(p, ciphertextLength);
    // The 105 bytes are 15 magic, 2 version, 32 fingerprint, 2 + 16 salt, 4 rounds and 2 + 32
    // encapsulated key. The 8-byte length after them is outside the authenticated part; parse
    // checks it against the bytes that remain.
    const std::span<const std::uint8_t> header(file.data(), headerLength);
    try {
        sender->context.seal(header, plaintext, std::span(file).subspan(prefixLength));
    } catch (const CryptoFailure&) {
        throw BackupError(Case::sealFailed);
    }
    return file;
}

BackupHeader parse(std::span<const std::uint8_t> bytes, const Options& options) {
    if (bytes.size() > options.sizeLimit)
        throw BackupError(Case::tooLarge);
    // The size test comes first so that the comparison never reads past a short input.
    if (bytes.size() < magic.size() ||
        !std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
        throw BackupError(Case::notABackup);
    Reader reader(bytes.subspan(magic.size()));
    const auto fileVersion = reader.number(2);
    if (fileVersion == 0)
        throw BackupError(Case::damaged);
    if (fileVersion > version)
        throw BackupError(Case::unsupportedVersion);
    BackupHeader header;
    const auto fp = reader.take(32);
    header.fingerprint.assign(fp.begin(), fp.end());
    if (reader.number(2) != saltLength)
        throw BackupError(Case::damaged);
    const auto salt = reader.take(saltLength);
    header.salt.assign(salt.begin(), salt.end());
    // Checked before any derivation, so a file can't ask for more than maxRounds of work.
    const auto rounds = reader.number(4);
    if (rounds < minRounds || rounds > maxRounds)
        throw BackupError(Case::damaged);
    header.rounds = static_cast<std::uint32_t>(rounds);
    if (reader.number(2) != hpke::encapsulatedKeyLength)
        throw BackupError(Case::damaged);
    const auto enc = reader.take(hpke::encapsulatedKeyLength);
    header.encapsulatedKey.assign(enc.begin(), enc.end());
    const auto length = reader.number(8);
    // The length must match exactly: a truncated file and one with trailing bytes both fail. An
    // empty plaintext still leaves the 16-byte tag.
    if (length != reader.left() || reader.left() < tagLength)
        throw BackupError(Case::damaged);
    const auto ciphertext = reader.rest();
    header.ciphertext.assign(ciphertext.begin(), ciphertext.end());
    // Kept byte for byte, because open must authenticate the same bytes that seal did. The reads
    // above have already shown that they are there.
    header.headerBytes.assign(bytes.begin(), bytes.begin() + headerLength);
    return header;
}

Bytes open(std::span<const std::uint8_t> bytes, std::string_view password, const Options& options) {
    const BackupHeader header = parse(bytes, options);
    const X25519PrivateKey key = deriveKey(password, header.salt, header.rounds, options);
    try {
        // Compared before decrypting, so a wrong password is told apart from damaged ciphertext.
        // The BackupError passes the handler below, which catches CryptoFailure alone.
        if (fingerprint(key.publicKey()) != header.fingerprint)
            throw BackupError(Case::wrongPassword);
        hpke::Context context =
            hpke::setupBaseRecipient(header.encapsulatedKey, key, bytesOf(info));
        auto plaintext = context.open(header.headerBytes, header.ciphertext);
        if (!plaintext)
            throw BackupError(Case::damaged);
        return std::move(*plaintext);
    } catch (const CryptoFailure&) {
        throw BackupError(Case::damaged);
    }
}

Bytes readFile(const std::string& path, const Options& options) {
    const std::size_t limit = options.sizeLimit;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the
    // regular-file check then rejects it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        throw BackupError(Case::unreadable);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw BackupError(Case::unreadable);
    if (!S_ISREG(st.st_mode))
        throw BackupError(Case::notABackup);
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        throw BackupError(Case::tooLarge);
    // Never more than limit + 1 bytes, even when the file grows meanwhile.
    const std::size_t most = limit + 1;
    // The extra byte lets the read that finds the end happen without growing: a 1,000-byte file
    // fills 1,000 of 1,001 bytes, then the next read returns 0.
    Bytes out(std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, most));
    std::size_t got = 0;
    for (;;) {
        // Reached when the file grew after fstat. A full buffer of limit + 1 bytes already proves
        // the file too large, so reading stops there.
        if (got == out.size()) {
            if (out.size() == most)
                break;
            out.resize(std::min(most, out.size() * 2));
        }
        const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw BackupError(Case::unreadable);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit)
        throw BackupError(Case::tooLarge);
    out.resize(got);
    return out;
}

// Needs no password, but reads the whole file, since parse checks the ciphertext length too.
BackupHeader readHeader(const std::string& path, const Options& options) {
    return parse(readFile(path, options), options);
}

Bytes openFile(const std::string& path, std::string_view password, const Options& options) {
    return open(readFile(path, options), password, options);
}

} // namespace orrindel::BackupCrypto
