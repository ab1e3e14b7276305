#pragma once

#include "core/backup/SecureBytes.h"

#include <string_view>

namespace orrindel {

// The UTF-8 bytes of the password's Normalization Form C, so that precomposed and decomposed
// spellings derive the same key. Every buffer the normalisation passes through is ours and is
// wiped, so no copy of the password is left behind in freed memory. Text that is not UTF-8
// stays as it is.
SecureBytes passwordBytes(std::string_view password);

} // namespace orrindel
