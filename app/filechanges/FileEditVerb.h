#pragma once

#include "core/files/FileEditPlan.h"

#include <string>

namespace orrindel {

// How a result line names a written plan: "added" (a new file, or content appended to what
// was there), "updated" (a marked block that was already in the file) or "replaced".
std::string fileEditVerb(const FileEditPlan& plan);

} // namespace orrindel
