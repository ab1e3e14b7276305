#pragma once

#include "core/backup/SecureBytes.h"

#include <cstddef>
#include <string_view>

namespace orrindel {

// The UTF-8 bytes of the password's Normalization Form C, so that precomposed and decomposed
// spellings derive the same key. Every buffer the normalisation passes through is ours and is
// wiped, so no copy of the password is left behind in freed memory. Text that is not UTF-8
// stays as it is.
SecureBytes passwordBytes(std::string_view password);

// Whether two typed passwords are the same once normalised, as the key derivation sees them.
bool samePassword(std::string_view a, std::string_view b);

// The number of characters as the user sees them (grapheme clusters) in the normalised password.
// Like the derivation, it leaves no unwiped copy of the password behind.
std::size_t passwordLength(std::string_view password);

} // namespace orrindel
