#pragma once

#include <string>
#include <string_view>

namespace orrindel {

// Names are equal when their NFC forms are equal and sort by the Unicode scalars of those forms
// (UTF-8 byte order of the NFC form), case-sensitive and independent of the locale. Text that is
// not valid UTF-8 is compared by its bytes.
std::string nfc(std::string_view text);
bool namesEqual(std::string_view a, std::string_view b);
bool nameLess(std::string_view a, std::string_view b);

struct NameLess {
    bool operator()(std::string_view a, std::string_view b) const { return nameLess(a, b); }
};

} // namespace orrindel
