// The Unicode functions of the run library and of the executable: ICU is loaded (through the
// tool's Unicode library) the first time one is called, so a run whose names and values are plain
// ASCII never loads it. These definitions take the place of the ICU-backed ones of the store.
#include "core/store/Unicode.h"
#include "core/tool/entry/LibraryBeside.h"
#include "core/tool/entry/UnicodeFunctions.h"

#include <dlfcn.h>
#include <stdexcept>

namespace orrindel::unicode {
namespace {

const Functions& functions() {
    static const Functions* loaded = [] {
        std::string path = libraryBeside(functionsLibrary);
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw std::runtime_error("can't load " + path + " (" + dlerror() + ")");
        auto entry = reinterpret_cast<const Functions* (*)()>(dlsym(library, functionsEntry));
        if (!entry)
            throw std::runtime_error(path + " isn't the tool's Unicode library");
        return entry();
    }();
    return *loaded;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::vector<std::string_view> graphemes(std::string_view text) {
    return functions().graphemes(text);
}

std::size_t graphemeCount(std::string_view text) {
    return functions().graphemeCount(text);
}

std::string upper(std::string_view text) {
    return functions().upper(text);
}

std::string lower(std::string_view text) {
    return functions().lower(text);
}

bool isWhitespaceOrNewline(char32_t scalar) {
    return functions().isWhitespaceOrNewline(scalar);
}

bool isInvisible(char32_t scalar) {
    return functions().isInvisible(scalar);
}

std::string trimWhitespace(std::string_view text) {
    // White space in ASCII is U+0009 to U+000D and the space; any other is beyond ASCII. Only
    // text that still begins or ends with a character beyond ASCII once the ASCII white space
    // there is gone needs ICU: a value with accents in the middle is trimmed without it.
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t first = 0, last = text.size();
    while (first < last && space(text[first]))
        ++first;
    while (last > first && space(text[last - 1]))
        --last;
    std::string_view rest = text.substr(first, last - first);
    if (rest.empty() || (isAscii(rest.substr(0, 1)) && isAscii(rest.substr(rest.size() - 1))))
        return std::string(rest);
    return functions().trimWhitespace(text);
}

std::string nfcOfValidUtf8(std::string_view text) {
    return functions().nfcOfValidUtf8(text);
}

} // namespace orrindel::unicode
