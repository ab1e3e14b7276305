#pragma once

#include "core/files/FileEditPlan.h"
#include "core/files/MarkedBlock.h"

namespace orrindel::MarkedBlock {

// The reviewed edit that puts `block` into the file: replacing its old block, else before the
// anchor's block, else appended. The markers are recorded with the File History entry.
FileEditPlan plan(const std::filesystem::path& file, const std::string& action,
                  const Markers& markers, const std::string& block,
                  const std::optional<Markers>& anchor = std::nullopt);

} // namespace orrindel::MarkedBlock
