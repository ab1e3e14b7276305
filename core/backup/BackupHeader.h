#pragma once

#include "core/store/Bytes.h"

#include <cstdint>

namespace orrindel {

// The parsed header of a backup file; every field is its own copy of the file's bytes.
struct BackupHeader {
    Bytes fingerprint;
    Bytes salt;
    std::uint32_t rounds = 0;
    Bytes encapsulatedKey;
    // The first 105 bytes exactly as in the file: the authenticated data of the ciphertext.
    Bytes headerBytes;
    Bytes ciphertext;

    friend bool operator==(const BackupHeader&, const BackupHeader&) = default;
};

} // namespace orrindel
