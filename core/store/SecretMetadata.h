#pragma once

#include "core/store/Bytes.h"
#include "core/store/Date.h"
#include "core/store/SecretKind.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// A secret's details: everything but its value.
struct SecretMetadata {
    SecretKind kind = SecretKind::text;
    std::optional<std::string> filename;
    std::optional<std::int64_t> byteCount;
    std::optional<std::string> note;
    std::optional<std::vector<std::string>> tags;
    std::optional<double> position;
    std::optional<Date> added;
    std::optional<Date> modified;
    std::optional<bool> hideInAgentOutput;

    friend bool operator==(const SecretMetadata&, const SecretMetadata&) = default;
};

// JSON with the member names as keys, sorted, absent members left out; dates as seconds since
// 2001-01-01. The empty metadata is {"kind":"text"}.
nlohmann::json toJson(const SecretMetadata& metadata);
std::string encodeSecretMetadata(const SecretMetadata& metadata);
// Nothing when the metadata has no JSON form: a text that is not UTF-8, or a number (position,
// date) that is not finite.
std::optional<std::string> tryEncodeSecretMetadata(const SecretMetadata& metadata);
// Nothing when the object is unreadable: not JSON, not an object, a wrong type, an unknown or
// missing kind. Unknown keys are ignored.
std::optional<SecretMetadata> secretMetadataFromJson(const nlohmann::json& json);
std::optional<SecretMetadata> decodeSecretMetadata(std::string_view json);
std::optional<SecretMetadata> decodeSecretMetadata(const Bytes& json);

} // namespace orrindel
