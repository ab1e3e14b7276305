#pragma once

#include "core/store/Date.h"

#include <QString>

#include <cstdint>

// Texts of the secret editor built from values.
namespace orrindel::DetailTexts {

// The twelve bullets of a hidden value.
QString hiddenValue();
// A file's size as the file manager shows it: "Zero KB", "1 byte", "512 bytes", "12 KB",
// "1.5 MB" (powers of 1000).
QString byteCount(std::int64_t bytes);
// The day in the abbreviated style without a time: "Dec 14, 2026".
QString day(Date date);
// "Files up to 512 KB can be stored."
QString filesUpTo();
// Under the new value's field: what Done does with it, empty or not.
QString newValueCaption(bool empty);

} // namespace orrindel::DetailTexts
