#pragma once

#include "core/store/SecretSummary.h"

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// The secret editor's copy of a secret's name, note, tags and hide-in-agent-output choice, plus
// the tag text typed and not yet added.
struct SecretDraft {
    std::string name;
    std::string note;
    std::vector<std::string> tags;
    std::optional<bool> hideInAgentOutput;
    std::string pendingTag;

    static SecretDraft from(const SecretSummary& summary);

    // Name, note, tags or the choice differ from the stored secret; the pending tag doesn't count.
    bool differs(const SecretSummary& summary) const;
    // Some text besides spaces and tabs waits in the tag field.
    bool hasPendingTag() const;
    // The fields the user left alone take the newer stored values.
    void follow(const SecretSummary& old, const SecretSummary& updated);
    // Adds the pending tag through the tag rule; false, with the text kept, when it is refused.
    bool commitPendingTag();
    // A choice never made counts as on.
    bool effectiveHideInAgentOutput() const { return hideInAgentOutput.value_or(true); }

    friend bool operator==(const SecretDraft&, const SecretDraft&) = default;
};

} // namespace orrindel
