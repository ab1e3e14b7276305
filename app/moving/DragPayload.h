#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

// The texts that drags inside the windows carry. They name what is dragged (secret ids, a
// project) and never hold a value; a drop honours one only when this application recorded it
// (MovingModel::takeRecentDrag). They travel under the application's own MIME type only, so another
// program offered the drag finds nothing it takes (no plain text, no names).
namespace orrindel::DragPayload {

inline constexpr const char* mimeType = "application/x-orrindel-drag";

inline constexpr std::string_view secretPrefix = "orrindel-secret:";
inline constexpr std::string_view secretsPrefix = "orrindel-secrets:";
inline constexpr std::string_view projectPrefix = "orrindel-project:";

// One id: the single-secret text; any other number: the prefix and a compact JSON array of the
// ids in their order.
std::string forSecrets(const std::vector<std::string>& ids);
std::string forProject(const std::string& project);

// The ids a secrets payload names, in order, repeats kept; nothing for any other text (a
// project payload, another letter case, JSON that is not a non-empty array of strings).
std::optional<std::vector<std::string>> secretIDs(const std::string& text);
// The project a project payload names.
std::optional<std::string> project(const std::string& text);

// Drag data holding the payload under the private type and nothing else.
QMimeData* toMimeData(const std::string& payload);
// The payload that drag data carries under the private type; nothing for any other data.
std::optional<std::string> fromMimeData(const QMimeData* data);

} // namespace orrindel::DragPayload
