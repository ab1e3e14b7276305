#pragma once

#include <QString>

#include <cstddef>

namespace orrindel {

// The note above the `count` items that a restore skipped because they exist here now.
QString restoreSkippedNote(std::size_t count);

} // namespace orrindel
