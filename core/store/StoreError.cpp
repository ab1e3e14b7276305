/*
 * Builds the sentence for each kind of store failure. The private constructor, reached through the
 * named factories in the header, stores the case and text and derives the message once, so what()
 * can hand out a pointer that lasts as long as the error is unchanged. Equality leaves the message
 * out, since case and text determine it.
 */
#include "core/store/StoreError.h"

namespace orrindel {
namespace {

std::string messageFor(StoreError::Case c, const std::string& t) {
    using C = StoreError::Case;
    switch (c) {
    case C::projectExists:
        return "A project named " + t + " already exists.";
    case C::projectNotFound:
        return "There is no project named " + t + ".";
    case C::secretExists:
        return t + " already exists in this project.";
    case C::secretNotFound:
        return t + " no longer exists. It may have been deleted on another computer.";
    case C::invalidName:
        return "\"" + t + "\" isn't a valid name.";
    case C::unavailable:
        return "The keyring isn't available (" + t + ").";
    case C::unreadableMetadata:
        return t + "'s details couldn't be read, so Orrindel won't change it. It may have been "
                   "saved by a newer version of Orrindel.";
    case C::projectSettingsChanged:
        return "The settings of " + t +
               " were changed on another computer at the same moment, "
               "so yours weren't saved. Try again.";
    case C::sharedIsProtected:
        // The one case that ignores the text, which its factory leaves empty.
        return "The shared project can't be renamed or deleted.";
    case C::projectHoldsUnreadableItem:
        return t +
               " holds a keyring item that can't be read, so it can't be renamed. Nothing was "
               "changed. Another program stored characters in that item's details that the "
               "keyring can't pass on; remove the item with the program that stored it, then try "
               "again.";
    }
    return {};
}

} // namespace

// Members are initialized in the order the class declares them, so message_ must stay declared
// last: it reads case_ and text_, and the parameter text has been moved from by then.
StoreError::StoreError(Case c, std::string text)
    : case_(c), text_(std::move(text)), message_(messageFor(case_, text_)) {}

} // namespace orrindel
