#pragma once

#include "core/store/Bytes.h"

#include <optional>
#include <string>

namespace orrindel {

// The backup key's state on this computer.
enum class BackupKeyState {
    // The key item was read and there is none: backups are off.
    absent,
    // The key item has never been read, or holds no key record that decodes.
    unreadable,
    // Backups are on, but this computer has not confirmed the current key's password.
    unconfirmed,
    // The password of the current key was set, entered or verified on this computer.
    confirmed,
    // The key item's first read hasn't answered yet: nothing is known of it.
    reading,
};

// What the key state is made of.
struct KeyFacts {
    bool keyKnown = false;
    bool isOn = false;
    std::optional<Bytes> keyFingerprint;
    // The setting "confirmedBackupKeyFingerprint".
    std::optional<std::string> confirmedFingerprint;
    // The key item's first read hasn't answered yet.
    bool reading = false;
};

BackupKeyState keyStateOf(const KeyFacts& facts);
// Shown once this computer had confirmed a key that has since been replaced.
std::optional<std::string> keyChangedNoticeOf(const KeyFacts& facts);

inline constexpr const char* keyChangedNoticeText =
    "Your backup password was changed on another computer. Enter it here to keep verifying and "
    "restoring.";

// Two lower-case hexadecimal digits per byte.
std::string fingerprintHex(const Bytes& fingerprint);
// The first four bytes in upper case as "ABCD 1234".
std::string fingerprintText(const Bytes& fingerprint);

} // namespace orrindel
