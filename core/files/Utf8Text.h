#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string decodeUtf8Replacing(std::string_view bytes);

} // namespace orrindel
