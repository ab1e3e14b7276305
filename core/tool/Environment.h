#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace orrindel {

// A process environment: names to values.
using Environment = std::map<std::string, std::string>;

// The entries of a NUL-terminated `name=value` list such as `environ`; entries without "=" are
// left out, and the first of two entries with the same name wins, as getenv does.
Environment environmentFrom(char* const* entries);

// What keeps a value from reaching a command as an environment variable.
enum class Uncarried {
    // It would reach the command as a C string, cut off at the byte.
    nulByte,
    // Its entry ("name=value" and its NUL) is longer than the kernel takes for one variable.
    tooLarge,
};

// The most bytes the kernel takes for one entry, its NUL included: 32 pages.
std::size_t entrySizeLimit();

// Why the environment can't carry `value` as `name`, or nothing when it can.
std::optional<Uncarried> uncarried(const std::string& name, const std::string& value);

} // namespace orrindel
