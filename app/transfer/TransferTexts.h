#pragma once

#include <string_view>

namespace orrindel::TransferTexts {

// Opens the message of an import or export that can't start while this computer waits for its
// secrets; the action follows ("… Then run kelto import again.").
inline constexpr std::string_view pausedUntilArrival = "Paused until your secrets arrive.";

} // namespace orrindel::TransferTexts
