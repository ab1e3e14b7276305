#pragma once

#include <string>

namespace orrindel {

// Removes a folder and everything in it without following symbolic links. Folders that were made
// read-only inside it are made writable again first, so nothing is left behind for lack of
// permission. Returns false when something could not be removed.
bool removeTree(const std::string& path);

} // namespace orrindel
