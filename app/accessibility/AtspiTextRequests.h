#pragma once

#include "app/accessibility/AtspiRequest.h"

// How the requests of a text's interfaces (Text, EditableText) to a node that offers them are
// answered. An offset lies in [0, the text's length]; -1 stands for the length where the bus
// says so (the end of a range, the offset of a text item).
namespace orrindel::textRequests {

// GetText: the range clamped to the text, answered here.
AtspiVerdict text(const AtspiCall& call);
// GetTextBeforeOffset, GetTextAtOffset, GetTextAfterOffset: answered here, characters, words
// and sentences as atspiTextBoundaries finds them, lines as the widget lays them out. Past the
// text, and in a text that isn't shown (a password), no text and -1, -1, as Qt answers.
AtspiVerdict itemBefore(const AtspiCall& call);
AtspiVerdict itemAt(const AtspiCall& call);
AtspiVerdict itemAfter(const AtspiCall& call);
// GetCharacterAtOffset: the character's code point, answered here; 0 where there is none.
AtspiVerdict character(const AtspiCall& call);
// The first argument is an offset.
AtspiVerdict offset(const AtspiCall& call);
// The first two arguments are offsets.
AtspiVerdict range(const AtspiCall& call);
// SetSelection: the second and third arguments are offsets.
AtspiVerdict selectionRange(const AtspiCall& call);
// InsertText: an offset, and a length the text given has.
AtspiVerdict insertion(const AtspiCall& call);
// GetOffsetAtPoint: -1 for a point in the window of a node that has no window.
AtspiVerdict offsetAtPoint(const AtspiCall& call);
// GetRangeExtents: the range clamped to the text, answered here: the extents of the characters
// of it that may show (shownCharacters); -1, -1, 0, 0 when none of it shows.
AtspiVerdict rangeExtents(const AtspiCall& call);
// GetBoundedRanges: refused; Qt answers it with a value the bus can't carry.
AtspiVerdict boundedRanges(const AtspiCall& call);

} // namespace orrindel::textRequests
