#pragma once

#include "core/store/Bytes.h"

#include <QString>

namespace orrindel {

// A value's bytes read as UTF-8 text; invalid UTF-8 becomes replacement characters, so this
// never fails.
inline QString valueText(const Bytes& value) {
    return QString::fromUtf8(reinterpret_cast<const char*>(value.data()),
                             static_cast<qsizetype>(value.size()));
}

} // namespace orrindel
