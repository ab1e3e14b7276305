#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orrindel::TransferTexts {

// Opens the message of an import or export that can't start while this computer waits for its
// secrets; the action follows ("… Then run kelto import again.").
inline constexpr std::string_view pausedUntilArrival = "Paused until your secrets arrive.";

// The message of the alert after `count` secrets were imported from the file shown as `path`:
// "<path> still holds them in plain text. …", "it" for one.
std::string importedFileStillHolds(const std::string& path, std::size_t count);
// The message of the summary after `count` keys were exported to the file shown as `path`:
// "<path> holds them in plain text. …", "it" for one.
std::string exportedFileHolds(const std::string& path, std::size_t count);
// The note above the `count` names that a shell would have read differently.
std::string checkAfterImportNote(std::size_t count);

} // namespace orrindel::TransferTexts
