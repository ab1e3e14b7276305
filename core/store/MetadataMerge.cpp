#include "core/store/MetadataMerge.h"

#include <array>
#include <nlohmann/json.hpp>
#include <span>

namespace orrindel::MetadataMerge {

namespace {

using nlohmann::json;

constexpr std::array<const char*, 9> secretKeys = {"kind",  "filename", "byteCount",
                                                   "note",  "tags",     "position",
                                                   "added", "modified", "hideInAgentOutput"};
constexpr std::array<const char*, 2> projectKeys = {"position", "sort"};

Bytes merged(const json& record, const std::optional<Bytes>& stored,
             std::span<const char* const> knownKeys) {
    if (!stored)
        return toBytes(record.dump());
    // The stored bytes were read as metadata before this, so they parse; anything else is
    // passed on as the parser's error.
    json object = json::parse(stored->begin(), stored->end());
    if (!object.is_object() || !record.is_object())
        return toBytes(record.dump());
    for (const char* key : knownKeys) {
        if (auto it = record.find(key); it != record.end())
            object[key] = *it;
        else
            object.erase(key);
    }
    // nlohmann's objects keep their keys sorted.
    return toBytes(object.dump());
}

} // namespace

Bytes secret(const SecretMetadata& metadata, const std::optional<Bytes>& stored) {
    return merged(toJson(metadata), stored, secretKeys);
}

Bytes project(const ProjectMetadata& metadata, const std::optional<Bytes>& stored) {
    return merged(toJson(metadata), stored, projectKeys);
}

} // namespace orrindel::MetadataMerge
