#pragma once

#include "core/store/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrindel::base64 {

// Standard alphabet with "=" padding and no line breaks.
std::string encode(const Bytes& bytes);
// Strict: the length is a multiple of four, padding only at the end, no other characters, and
// the unused bits of the last character are zero. Absent otherwise.
std::optional<Bytes> decode(std::string_view text);

} // namespace orrindel::base64
