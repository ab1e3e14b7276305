#pragma once

#include "core/store/Bytes.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"

#include <optional>

namespace orrindel::MetadataMerge {

// The JSON to store for a record written over what is stored: the stored object with every key
// the record knows set to the record's value or removed when the record leaves it out; keys
// this version does not know keep their stored values. Keys are written sorted. Without stored
// JSON, or when either side is not an object, the record's own JSON.
Bytes secret(const SecretMetadata& metadata, const std::optional<Bytes>& stored);
Bytes project(const ProjectMetadata& metadata, const std::optional<Bytes>& stored);

} // namespace orrindel::MetadataMerge
