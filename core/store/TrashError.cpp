/*
 * Builds the sentence a user reads when an operation on Recently Deleted fails. Each factory
 * passes a case and its payload to the private constructor, which stores the payload and then has
 * messageFor word it. The text is therefore fixed at construction, and message() and what() only
 * hand it out.
 */
#include "core/store/TrashError.h"

#include "core/store/SafeStore.h"

namespace orrindel {
namespace {

// Reads the payload back through the accessors of an object still under construction, so it may
// use only members initialised before message_.
std::string messageFor(TrashError::Case c, const TrashError& e) {
    using C = TrashError::Case;
    const std::string& n = e.name();
    const std::string& p = e.project();
    switch (c) {
    case C::notVerified:
        return "Orrindel couldn't save a copy of " + n +
               " to Recently Deleted, so nothing was changed.";
    case C::changedMeanwhile:
        return n +
               " changed on another computer while Orrindel was changing it. Nothing was "
               "deleted or overwritten. An extra older copy of " +
               n + " was kept in Recently Deleted, where you can remove it. Try again.";
    // The counts shape the text: moved 1 with changed 2 gives "moved 1 secret" and ", including 2
    // that changed on another computer". With changed 0 that clause is left out and the full stop
    // follows "project" directly.
    case C::projectPartlyDeleted: {
        std::string text = "Orrindel moved " + std::to_string(e.moved()) + " " +
                           (e.moved() == 1 ? "secret" : "secrets") + " of " + p +
                           " to Recently Deleted. The rest are still in the project";
        if (e.changed() >= 1)
            text +=
                ", including " + std::to_string(e.changed()) + " that changed on another computer";
        return text + ". Reason: " + e.reason();
    }
    case C::restoreNotVerified:
        return n + " now exists in " + p +
               ", but Orrindel couldn't confirm it matches the copy in Recently Deleted, so that "
               "copy was kept. Check " +
               n + " in " + p + " before changing it.";
    case C::restoredButEntryKept:
        return n + " is back in " + p +
               ", but its copy couldn't be removed from Recently Deleted. You can remove it "
               "there with Delete Now.";
    case C::olderCantReplace:
        return n +
               " was saved by an older Orrindel, so it can't replace the current value. Use "
               "Restore as " +
               SafeStore::suggestedRestoreName(n, {}) + " instead. Nothing was changed.";
    case C::projectRecordNotVerified:
        return "The project " + p +
               " is back, but Orrindel couldn't confirm its settings match the copy in Recently "
               "Deleted, so that copy was kept.";
    case C::entryGone:
        return n + " is no longer in Recently Deleted. It may have been removed on another "
                   "computer. Nothing was changed.";
    case C::projectSettingsDiffer:
        return p + " has other settings now, so its older settings were kept in Recently Deleted. "
                   "Nothing was changed.";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so
    // compilers can warn when a new case has no sentence here.
    return {};
}

} // namespace

// The arguments are moved into the members first. messageFor must read the members through *this,
// because by then the parameters name and project have been moved from.
TrashError::TrashError(Case c, std::string name, std::string project, std::int64_t moved,
                       std::int64_t changed, std::string reason)
    : case_(c), name_(std::move(name)), project_(std::move(project)), moved_(moved),
      changed_(changed), reason_(std::move(reason)), message_(messageFor(c, *this)) {}

// A partial deletion concerns a whole project, so the name stays empty and the counts and reason
// carry the detail.
TrashError TrashError::projectPartlyDeleted(std::string project, std::int64_t moved,
                                            std::int64_t changed, std::string reason) {
    return TrashError(Case::projectPartlyDeleted, {}, std::move(project), moved, changed,
                      std::move(reason));
}

} // namespace orrindel
