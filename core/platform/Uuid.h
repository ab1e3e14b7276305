#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orrindel {

// Makes the identifiers of Recently Deleted items and batches; injected so tests can fix them.
using UuidSource = std::function<std::string()>;

// A random version-4 UUID in its 36-character form with upper-case hexadecimal digits.
std::string randomUuid();
// The text form of 16 bytes, with the version and variant bits set.
std::string uuidText(std::array<std::uint8_t, 16> bytes);

} // namespace orrindel
