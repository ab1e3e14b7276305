#pragma once

#include "app/accessibility/AtspiRequest.h"

// CopyText and CutText of the accessibility bus. Qt's bridge puts the text on the clipboard in
// the clear; a secret value's editor copies concealed instead, as its own Copy and Cut do, so a
// screen reader's copy of a value is cleared again like any other.
namespace orrindel::concealedCopies {

// The first two arguments are offsets in the text; answered here for a secret value's editor. A cut
// reaches these only where the user could type (changeGate).
AtspiVerdict copy(const AtspiCall& call);
AtspiVerdict cut(const AtspiCall& call);

} // namespace orrindel::concealedCopies
