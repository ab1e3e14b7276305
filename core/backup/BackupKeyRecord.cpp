/*
 * Converts the backup key record to JSON and back, and wraps that JSON as the value of a keyring
 * item. Decoding stops at the first missing or malformed member, so a half-filled record is not
 * returned.
 */
#include "core/backup/BackupKeyRecord.h"

#include "core/backup/JsonText.h"
#include "core/platform/Base64.h"
#include "core/store/JsonRead.h"
#include "core/store/SecretStore.h"

#include <limits>

namespace orrindel {
namespace {

// `out` is assigned only on success.
bool readBase64(const nlohmann::json& object, const char* key, Bytes& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    auto bytes = base64::decode(it->get_ref<const std::string&>());
    if (!bytes)
        return false;
    out = std::move(*bytes);
    return true;
}

} // namespace

// Members are written in a fixed alphabetical order without spaces, so equal records give the same
// text.
std::string BackupKeyRecord::json() const {
    std::string out = "{\"fingerprint\":";
    jsontext::appendString(out, base64::encode(fingerprint));
    out += ",\"publicKey\":";
    jsontext::appendString(out, base64::encode(publicKey));
    out += ",\"rounds\":" + std::to_string(rounds) + ",\"salt\":";
    jsontext::appendString(out, base64::encode(salt));
    out += '}';
    return out;
}

std::optional<BackupKeyRecord> BackupKeyRecord::decode(std::string_view json) {
    const nlohmann::json object = jsonread::parse(json);
    // Valid JSON may also be an array or a number, so the type is tested before members are looked
    // up.
    if (!object.is_object())
        return std::nullopt;
    BackupKeyRecord record;
    if (!readBase64(object, "publicKey", record.publicKey) ||
        !readBase64(object, "fingerprint", record.fingerprint) ||
        !readBase64(object, "salt", record.salt))
        return std::nullopt;
    auto rounds = object.find("rounds");
    // A number with a fraction or exponent, even 3.0, is not an integer here.
    if (rounds == object.end() || !rounds->is_number_integer())
        return std::nullopt;
    // Each form is range-checked in its own 64-bit type before narrowing: 4294967295 is accepted,
    // 4294967296 is refused instead of wrapping to 0, and -1 fails below.
    if (rounds->is_number_unsigned()) {
        const auto v = rounds->get<std::uint64_t>();
        if (v > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        record.rounds = static_cast<std::uint32_t>(v);
    } else {
        const auto v = rounds->get<std::int64_t>();
        if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        record.rounds = static_cast<std::uint32_t>(v);
    }
    return record;
}

RawItem BackupKeyRecord::item(const SecretStore& store) const {
    return RawItem{.service = store.backupKeyService(),
                   .account = std::string(account),
                   .label = std::nullopt,
                   .value = toBytes(json()),
                   .generic = std::nullopt};
}

} // namespace orrindel
