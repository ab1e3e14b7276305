/*
 * Turns a stored summary into an editable draft and compares, updates or extends that draft.
 * Comparison and merging both go through from(), so a note that was never stored and an empty note
 * count as the same. The pending tag stays outside both until commitPendingTag moves it into the
 * tags.
 */
#include "app/editor/SecretDraft.h"

#include "core/store/TagRule.h"

#include <algorithm>

namespace orrindel {

SecretDraft SecretDraft::from(const SecretSummary& summary) {
    return {summary.name,
            summary.metadata.note.value_or(std::string()),
            summary.tags(),
            summary.metadata.hideInAgentOutput,
            {}};
}

bool SecretDraft::differs(const SecretSummary& summary) const {
    const SecretDraft stored = from(summary);
    return name != stored.name || note != stored.note || tags != stored.tags ||
           hideInAgentOutput != stored.hideInAgentOutput;
}

bool SecretDraft::hasPendingTag() const {
    return pendingTag.find_first_not_of(" \t") != std::string::npos;
}

void SecretDraft::follow(const SecretSummary& old, const SecretSummary& updated) {
    // Each field is judged alone: one still equal to the old stored value takes the new one, an
    // edited one stays. With old name "a" and new name "b", a draft "a" becomes "b" and a draft
    // "c" stays "c".
    const SecretDraft before = from(old);
    const SecretDraft after = from(updated);
    if (name == before.name)
        name = after.name;
    if (note == before.note)
        note = after.note;
    if (tags == before.tags)
        tags = after.tags;
    if (hideInAgentOutput == before.hideInAgentOutput)
        hideInAgentOutput = after.hideInAgentOutput;
}

bool SecretDraft::commitPendingTag() {
    // A blank pending text counts as success and is just cleared. So does a tag already present,
    // which isn't added twice.
    if (hasPendingTag()) {
        const auto tag = TagRule::normalizeTag(pendingTag);
        if (!tag)
            return false;
        if (std::find(tags.begin(), tags.end(), *tag) == tags.end()) {
            tags.push_back(*tag);
            std::sort(tags.begin(), tags.end());
        }
    }
    pendingTag.clear();
    return true;
}

} // namespace orrindel
