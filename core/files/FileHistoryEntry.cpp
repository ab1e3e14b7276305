/*
 * Turns a change record into JSON text and back, and checks the form of entry ids. Writing and
 * reading mirror each other: a path goes out through putPath and comes back through readExactPath,
 * so one that isn't UTF-8 keeps its exact bytes. A date that can't be formatted makes writing
 * throw, while an incomplete entry is read as nothing.
 */
#include "core/files/FileHistoryEntry.h"

#include "core/files/Utf8Text.h"
#include "core/platform/Base64.h"
#include "core/store/IsoDate.h"
#include "core/store/JsonRead.h"
#include "core/store/Unicode.h"

#include <stdexcept>

namespace orrindel {
namespace {

// A path whose bytes are not UTF-8 (a folder named in another encoding) can't be a JSON string
// as it is: the key holds the readable text and key + "Bytes" the exact bytes.
void putPath(nlohmann::json& j, const std::string& key, const std::string& path) {
    if (unicode::isValidUtf8(path)) {
        j[key] = path;
        return;
    }
    // The bytes 63 61 66 E9, for example, are not UTF-8: "path" gets the readable text and
    // "pathBytes" gets "Y2Fm6Q==".
    j[key] = decodeUtf8Replacing(path);
    j[key + "Bytes"] = base64::encode(toBytes(path));
}

// False when the exact bytes are there but unreadable.
bool readExactPath(const nlohmann::json& j, const std::string& key,
                   jsonread::Slot<std::string>& path) {
    const std::string exactKey = key + "Bytes";
    jsonread::Slot<std::string> exact;
    if (!jsonread::readString(j, exactKey.c_str(), exact))
        return false;
    // No exact bytes were stored, as for a UTF-8 path, so the text already in path stands.
    if (!exact)
        return true;
    const auto bytes = base64::decode(*exact);
    if (!bytes)
        return false;
    // Replaces the readable text, so this must run after the plain key was read into the same
    // slot; fromJson keeps that order.
    path = toString(*bytes);
    return true;
}

} // namespace

std::string FileHistoryEntry::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    j["action"] = action;
    if (beforeSHA256)
        j["beforeSHA256"] = *beforeSHA256;
    const auto stamp = isodate::format(date);
    if (!stamp)
        throw std::invalid_argument("The date of this change can't be kept in File History.");
    j["date"] = *stamp;
    j["id"] = id;
    if (importedFrom)
        putPath(j, "importedFrom", *importedFrom);
    if (markers)
        j["markers"] = {{"end", markers->end}, {"start", markers->start}};
    putPath(j, "path", path);
    if (writtenSHA256)
        j["writtenSHA256"] = *writtenSHA256;
    // dump throws on a string that isn't UTF-8. The paths are covered by putPath, but id, action
    // and the markers must already be UTF-8.
    return j.dump(2);
}

std::optional<FileHistoryEntry> FileHistoryEntry::fromJson(std::string_view text) {
    const nlohmann::json j = jsonread::parse(text);
    if (!j.is_object())
        return std::nullopt;
    jsonread::Slot<std::string> id, path, action, date, before, written, imported;
    if (!jsonread::readString(j, "id", id) || !jsonread::readString(j, "path", path) ||
        !jsonread::readString(j, "action", action) || !jsonread::readString(j, "date", date) ||
        !jsonread::readString(j, "beforeSHA256", before) ||
        !jsonread::readString(j, "writtenSHA256", written) ||
        !jsonread::readString(j, "importedFrom", imported) || !readExactPath(j, "path", path) ||
        !readExactPath(j, "importedFrom", imported))
        return std::nullopt;
    if (!id || !path || !action || !date)
        return std::nullopt;
    const auto when = isodate::parse(*date);
    if (!when)
        return std::nullopt;
    // The values are matched to the fields by position, so reordering the struct's string fields
    // would still compile and mix them up.
    FileHistoryEntry entry{*id, *path, *when, *action, before, written, std::nullopt, imported};
    if (const auto* m = jsonread::member(j, "markers")) {
        // Absent markers are fine, but a pair with one half missing rejects the whole entry.
        if (!m->is_object())
            return std::nullopt;
        jsonread::Slot<std::string> start, end;
        if (!jsonread::readString(*m, "start", start) || !jsonread::readString(*m, "end", end) ||
            !start || !end)
            return std::nullopt;
        entry.markers = Markers{*start, *end};
    }
    return entry;
}

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpperHex(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F');
}
} // namespace

bool isEntryId(std::string_view id) {
    // \d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z- then an upper-case 8-4-4-4-12 UUID
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ-hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh";
    // 21 characters of time stamp and 36 of UUID make 57; equal lengths also keep id[i] in range
    // below.
    if (id.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char s = shape[i];
        const char c = id[i];
        // Only the form counts: a month of 99 passes, but a slash or a dot can't.
        if (s == 'd' ? !isDigit(c) : s == 'h' ? !isUpperHex(c) : c != s)
            return false;
    }
    return true;
}

} // namespace orrindel
