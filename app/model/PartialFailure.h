#pragma once

#include "core/store/SecretSummary.h"

#include <cstddef>
#include <string>
#include <vector>

namespace orrindel {

// The title and message of an operation on several secrets that stopped at one of them.
struct PartialFailure {
    std::string title;
    std::string message;
};

// "Deleted 1 of 3 secrets": index secrets were handled before failed stopped the rest; the
// message names the secret, the reason (as shown: shownErrorMessage), and those that were left as
// they were, each name as names are shown.
PartialFailure partialFailureText(const std::string& verb, const std::string& failurePhrase,
                                  std::size_t index, const std::vector<SecretSummary>& summaries,
                                  const SecretSummary& failed, const std::string& reason);

} // namespace orrindel
