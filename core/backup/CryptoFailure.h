#pragma once

#include <stdexcept>

namespace orrindel {

// A failure inside a cryptographic primitive. Its text names the step, never key material; the
// backup operations turn it into the user's sentence.
class CryptoFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace orrindel
