#pragma once

#include "app/accessibility/AtspiRequest.h"

// The run of text attributes around an offset (Text.GetAttributes, Text.GetAttributeRun). A
// screen reader reads a line run by run, and takes the run's end for where the next begins: Qt's
// text fields answer an empty run at the offset itself, so the last character of each line went
// unread. Here the run holds the offset: Qt's own where it does, else, for a text that tells of
// no attributes, the whole text.
namespace orrindel::textAttributeRuns {

// The first argument is the offset, in [0, the text's length]; an offset outside is refused as
// for any other text request.
AtspiVerdict runAt(const AtspiCall& call);

} // namespace orrindel::textAttributeRuns
