/*
 * Derives the backup key's state and the changed-key notice from the same facts, and writes
 * fingerprints as text. Both decisions compare the confirmed text with fingerprintHex of the whole
 * current fingerprint, so that format must stay as it is or confirmed keys would read as
 * unconfirmed.
 */
#include "app/model/BackupKeyState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace orrindel {

// The order matters: isOn counts only once the key is known, so a key item not yet read is never
// reported as absent.
BackupKeyState keyStateOf(const KeyFacts& facts) {
    if (!facts.keyKnown)
        return facts.reading ? BackupKeyState::reading : BackupKeyState::unreadable;
    if (!facts.isOn)
        return BackupKeyState::absent;
    if (!facts.keyFingerprint)
        return BackupKeyState::unreadable;
    if (!facts.confirmedFingerprint)
        return BackupKeyState::unconfirmed;
    return fingerprintHex(*facts.keyFingerprint) == *facts.confirmedFingerprint
               ? BackupKeyState::confirmed
               : BackupKeyState::unconfirmed;
}

// With no confirmed fingerprint there is nothing that could have changed, so an unconfirmed key
// alone brings no notice.
std::optional<std::string> keyChangedNoticeOf(const KeyFacts& facts) {
    if (!facts.isOn || !facts.keyFingerprint || !facts.confirmedFingerprint)
        return std::nullopt;
    if (*facts.confirmedFingerprint == fingerprintHex(*facts.keyFingerprint))
        return std::nullopt;
    return std::string(keyChangedNoticeText);
}

std::string fingerprintHex(const Bytes& fingerprint) {
    std::string out;
    out.reserve(fingerprint.size() * 2);
    char pair[3];
    for (std::uint8_t b : fingerprint) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

std::string fingerprintText(const Bytes& fingerprint) {
    const Bytes head(fingerprint.begin(),
                     fingerprint.begin() + std::min<std::size_t>(4, fingerprint.size()));
    std::string text = fingerprintHex(head);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Bytes ab cd 12 34 56 give "ABCD 1234"; fewer than four bytes give under eight digits and
    // stay unspaced.
    if (text.size() == 8)
        return text.substr(0, 4) + " " + text.substr(4);
    return text;
}

} // namespace orrindel
