/*
 * Converts a project's settings to and from JSON, leaving absent fields out when writing and
 * refusing the whole record when a field cannot be read.
 */
#include "core/store/ProjectMetadata.h"

#include "core/store/JsonRead.h"

#include <cmath>

namespace orrindel {

nlohmann::json toJson(const ProjectMetadata& m) {
    nlohmann::json j = nlohmann::json::object();
    if (m.position)
        j["position"] = *m.position;
    if (m.sort)
        j["sort"] = toJson(*m.sort);
    return j;
}

std::string encodeProjectMetadata(const ProjectMetadata& metadata) {
    return toJson(metadata).dump();
}

std::optional<std::string> tryEncodeProjectMetadata(const ProjectMetadata& m) {
    // JSON has no infinity or NaN, and nlohmann would write null in their place, so the position
    // is tested before encoding.
    if (m.position && !std::isfinite(*m.position))
        return std::nullopt;
    return toJson(m).dump();
}

std::optional<ProjectMetadata> projectMetadataFromJson(const nlohmann::json& j) {
    using namespace jsonread;
    if (!j.is_object())
        return std::nullopt;
    ProjectMetadata m;
    if (!readDouble(j, "position", m.position))
        return std::nullopt;
    // A missing sort is fine and stays absent; one that is present but unreadable fails the record
    // instead of passing as the default.
    if (const auto* s = member(j, "sort")) {
        auto sort = secretSortFromJson(*s);
        if (!sort)
            return std::nullopt;
        m.sort = *sort;
    }
    return m;
}

std::optional<ProjectMetadata> decodeProjectMetadata(std::string_view text) {
    return jsonread::decode(text, projectMetadataFromJson);
}

std::optional<ProjectMetadata> decodeProjectMetadata(const Bytes& bytes) {
    return decodeProjectMetadata(jsonread::textOf(bytes));
}

} // namespace orrindel
