/*
 * Wipes with OPENSSL_cleanse, whose writes aren't dropped as dead stores; the copy is made first.
 */
#include "app/backups/Password.h"

#include <openssl/crypto.h>

namespace orrindel {

Password::Password(std::string& text) : text_(text) {
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

Password::~Password() {
    OPENSSL_cleanse(text_.data(), text_.size());
}

} // namespace orrindel
