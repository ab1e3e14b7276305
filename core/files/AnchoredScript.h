#pragma once

#include "core/files/EditScript.h"

#include <cstddef>

namespace orrindel {

// An edit script found with bounded work, for texts too different for the exact search (patience
// diff): the lines both ends share stay, the lines that occur once in each text, in the same
// order, anchor the rest, and each stretch between anchors is compared again the same way, with
// the exact search where it stays small. It need not be the shortest script. Past about `work`
// steps, what is left to compare is deleted and inserted whole.
EditScript anchoredScript(LineNumbers a, LineNumbers b, std::size_t work);

} // namespace orrindel
