/*
 * Reads a process environment into a map and works out whether a value fits into one, so uncarried
 * has to be given the text from environmentText, which can be longer than the stored bytes.
 */
#include "core/tool/Environment.h"

#include "core/platform/Utf8.h"

#include <string_view>
#include <unistd.h>

namespace orrindel {

Environment environmentFrom(char* const* entries) {
    Environment environment;
    for (; entries && *entries; ++entries) {
        std::string_view entry(*entries);
        auto equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        // emplace leaves an existing name alone, which is what lets the first entry win.
        environment.emplace(std::string(entry.substr(0, equals)),
                            std::string(entry.substr(equals + 1)));
    }
    return environment;
}

std::size_t entrySizeLimit() {
    return 32 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t entrySize(const std::string& name, const std::string& value) {
    return name.size() + 1 + value.size() + 1 + sizeof(char*);
}

std::optional<Uncarried> uncarried(const std::string& name, const std::string& value) {
    if (value.find('\0') != std::string::npos)
        return Uncarried::nulByte;
    // The 2 is "=" and the NUL: with 4096-byte pages the limit is 131072, so a three-letter name
    // leaves 131067 bytes.
    if (name.size() + value.size() + 2 > entrySizeLimit())
        return Uncarried::tooLarge;
    return std::nullopt;
}

std::string environmentText(const Bytes& value) {
    return lossyUtf8(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

} // namespace orrindel
