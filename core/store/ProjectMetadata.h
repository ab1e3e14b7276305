#pragma once

#include "core/store/Bytes.h"
#include "core/store/SecretSort.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace orrindel {

// A project's own settings, kept in its marker item. Both absent is the default: {}.
struct ProjectMetadata {
    std::optional<double> position;
    std::optional<SecretSort> sort;

    friend bool operator==(const ProjectMetadata&, const ProjectMetadata&) = default;
};

nlohmann::json toJson(const ProjectMetadata& metadata);
std::string encodeProjectMetadata(const ProjectMetadata& metadata);
// Nothing when the position is not finite.
std::optional<std::string> tryEncodeProjectMetadata(const ProjectMetadata& metadata);
std::optional<ProjectMetadata> projectMetadataFromJson(const nlohmann::json& json);
std::optional<ProjectMetadata> decodeProjectMetadata(std::string_view json);
std::optional<ProjectMetadata> decodeProjectMetadata(const Bytes& json);

} // namespace orrindel
