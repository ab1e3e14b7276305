#pragma once

#include "core/store/Bytes.h"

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

// The bytes an entry takes of what the kernel counts: "name=value", its NUL and its pointer.
std::size_t entrySize(const std::string& name, const std::string& value);

// Why the environment can't carry `value` as `name`, or nothing when it can.
std::optional<Uncarried> uncarried(const std::string& name, const std::string& value);

// The text a secret's value reaches a command as: its bytes as UTF-8, every invalid sequence
// replaced by U+FFFD, which takes three bytes. What the environment can carry is decided on it.
std::string environmentText(const Bytes& value);

} // namespace orrindel
