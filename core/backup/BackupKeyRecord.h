#pragma once

#include "core/store/Bytes.h"
#include "core/store/RawItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrindel {

class SecretStore;

// The backup key as kept in the keyring: the public half of the password-derived key, its
// fingerprint, and the salt and rounds that derive it again. Never the private key.
struct BackupKeyRecord {
    Bytes publicKey;
    Bytes fingerprint;
    Bytes salt;
    std::uint32_t rounds = 0;

    // The account of the one key item in the store's backup-key service.
    static constexpr std::string_view account = "current";

    // Compact JSON: "publicKey", "fingerprint" and "salt" as Base64, "rounds" as a number.
    std::string json() const;
    // Absent when a member is missing, a Base64 text is invalid or rounds is not an unsigned
    // 32-bit integer. Lengths and ranges are checked where the record is used.
    static std::optional<BackupKeyRecord> decode(std::string_view json);

    // The keyring item that holds the record: no label, no generic attribute.
    RawItem item(const SecretStore& store) const;

    friend bool operator==(const BackupKeyRecord&, const BackupKeyRecord&) = default;
};

} // namespace orrindel
