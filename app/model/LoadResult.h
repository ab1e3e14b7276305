#pragma once

namespace orrindel {

// How the last load of the store ended: everything was read, or a store call failed.
enum class LoadResult { complete, failed };

} // namespace orrindel
