#pragma once

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel::base64 {

using Bytes = std::vector<std::uint8_t>;

// Standard alphabet with "=" padding and no line breaks.
std::string encode(const Bytes& bytes);
// Strict: the length is a multiple of four, padding only at the end, no other characters, and
// the unused bits of the last character are zero. Absent otherwise.
std::optional<Bytes> decode(std::string_view text);
// Lenient, for text another program may have written: characters outside the alphabet are
// skipped, "=" counts as a zero digit that drops the bytes it stands in for, and a last group
// of fewer than four digits is ignored.
Bytes decodeLoosely(std::string_view text);

} // namespace orrindel::base64
