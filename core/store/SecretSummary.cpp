/*
 * Builds the value-free summary of a secret, with from passing no item dates to make.
 */
#include "core/store/SecretSummary.h"

namespace orrindel {

SecretSummary SecretSummary::make(std::string project, std::string name, SecretMetadata metadata,
                                  std::optional<Date> created, std::optional<Date> changed,
                                  bool isReadOnly) {
    SecretSummary s{std::move(project), std::move(name), std::move(metadata), {}, {}, isReadOnly};
    // Reads the dates from s.metadata because the parameter was moved from above. Each date falls
    // back on its own: metadata with only added set still takes modified from changed.
    s.added = s.metadata.added ? s.metadata.added : created;
    s.modified = s.metadata.modified ? s.metadata.modified : changed;
    return s;
}

SecretSummary SecretSummary::from(const Secret& secret) {
    return make(secret.project, secret.name, secret.metadata, std::nullopt, std::nullopt, false);
}

} // namespace orrindel
