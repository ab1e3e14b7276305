#pragma once

#include "core/store/Bytes.h"

#include <string>

namespace orrindel {

// The bytes as valid UTF-8, every maximal invalid subpart replaced by U+FFFD.
std::string decodeUtf8Lossy(const Bytes& bytes);

} // namespace orrindel
