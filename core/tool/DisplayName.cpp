#include "core/tool/DisplayName.h"

#include "core/platform/Utf8.h"
#include "core/store/NameRule.h"

namespace orrindel {

std::string displayName(const std::string& name) {
    if (NameRule::isValidVariableName(name))
        return name;
    std::string shown;
    for (char c : lossyUtf8(name)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            shown += "\\\\";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char hex[] = "0123456789abcdef";
            shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
        } else
            shown += c;
    }
    return shown;
}

} // namespace orrindel
