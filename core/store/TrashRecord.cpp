/*
 * Converts a TrashRecord to the JSON text kept with a deleted item and back. encode() throws when
 * a value can't be represented, so no damaged record is written, while decode() answers bad input
 * with nothing. Decoding first finds the required members, then converts each of them, and fills
 * the record only when all conversions succeeded, so a caller gets a whole record or none.
 */
#include "core/store/TrashRecord.h"

#include "core/platform/Base64.h"
#include "core/store/IsoDate.h"
#include "core/store/JsonRead.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <stdexcept>

namespace orrindel {
namespace {

using nlohmann::json;

// Padded standard Base64; a record has always been read without checking the unused bits of
// its last digit.
std::string base64Encode(const Bytes& bytes) {
    // Base64 turns 3 bytes into 4 characters. The limit is 536870911 * 3 = 1610612733 bytes, which
    // encode to 2147483644 characters and still fit an int; one byte more would need 2147483648.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX / 4 * 3))
        throw std::invalid_argument("The details are too long to keep in Recently Deleted.");
    return base64::encode(bytes);
}

// Ignoring the unused bits keeps older records readable: "QQ==" and "QR==" both decode to the
// single byte 0x41.
std::optional<Bytes> base64Decode(const std::string& text) {
    return base64::decode(text, base64::UnusedBits::ignored);
}

// --- JSON ---------------------------------------------------------------------------------------

json optionalText(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// A required member: present, not null, a string.
const json* requiredString(const json& object, const char* key) {
    const json* v = jsonread::member(object, key);
    return v && v->is_string() ? v : nullptr;
}

// Service and account are required, label and generic optional. One member of the wrong type
// rejects the whole original, and with it the record.
std::optional<TrashRecord::Original> decodeOriginal(const json& j) {
    if (!j.is_object())
        return std::nullopt;
    const json* service = requiredString(j, "service");
    const json* account = requiredString(j, "account");
    if (!service || !account)
        return std::nullopt;
    TrashRecord::Original original{
        service->get<std::string>(), account->get<std::string>(), {}, {}};
    if (!jsonread::readString(j, "label", original.label))
        return std::nullopt;
    std::optional<std::string> generic;
    if (!jsonread::readString(j, "generic", generic))
        return std::nullopt;
    // An absent generic is fine, but one that is there and can't be decoded is an error. Dropping
    // it would silently lose part of the original.
    if (generic) {
        original.generic = base64Decode(*generic);
        if (!original.generic)
            return std::nullopt;
    }
    return original;
}

} // namespace

std::string TrashRecord::encode() const {
    json o = json::object();
    o["service"] = original.service;
    o["account"] = original.account;
    o["label"] = optionalText(original.label);
    // Null marks an item that had no generic attribute, which keeps it distinct from one whose
    // attribute is present.
    o["generic"] = original.generic ? json(base64Encode(*original.generic)) : json(nullptr);

    json j = json::object(); // an ordered map: dump() writes the keys sorted
    j["kind"] = std::string(toString(kind));
    j["original"] = std::move(o);
    j["project"] = project;
    j["name"] = name;
    j["reason"] = std::string(toString(reason));
    j["batch"] = optionalText(batch);
    // The date is formatted before anything is dumped, and a date without a text form stops the
    // encoding.
    const auto deletedAtText = isodate::format(deletedAt);
    if (!deletedAtText)
        throw std::invalid_argument("The clock gave a date that can't be kept in Recently "
                                    "Deleted.");
    j["deletedAt"] = *deletedAtText;
    // dump() throws a type_error when a string isn't valid UTF-8. It is turned into the same
    // exception type as the other refusals, so callers have one type to catch.
    try {
        return j.dump();
    } catch (const json::type_error&) {
        throw std::invalid_argument("The details of " + name +
                                    " aren't valid text, so they can't be kept in Recently "
                                    "Deleted.");
    }
}

std::optional<TrashRecord> TrashRecord::decode(const Bytes& bytes) {
    const json j = jsonread::parse(jsonread::textOf(bytes));
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;

    // These pointers lead to members of j, so j has to outlive their use below.
    const json* kind = requiredString(j, "kind");
    const json* reason = requiredString(j, "reason");
    const json* project = requiredString(j, "project");
    const json* name = requiredString(j, "name");
    const json* deletedAt = requiredString(j, "deletedAt");
    // Only its presence is checked here; decodeOriginal rejects a value that isn't an object, null
    // included.
    const json* original = jsonread::member(j, "original");
    if (!kind || !reason || !project || !name || !deletedAt || !original)
        return std::nullopt;

    // batch is read straight into this local record, which is simply dropped if any conversion
    // fails.
    TrashRecord record;
    auto parsedKind = trashKindFromString(kind->get<std::string>());
    auto parsedReason = trashReasonFromString(reason->get<std::string>());
    auto parsedDate = isodate::parse(deletedAt->get<std::string>());
    auto parsedOriginal = decodeOriginal(*original);
    if (!parsedKind || !parsedReason || !parsedDate || !parsedOriginal ||
        !jsonread::readString(j, "batch", record.batch))
        return std::nullopt;
    record.kind = *parsedKind;
    record.original = std::move(*parsedOriginal);
    record.project = project->get<std::string>();
    record.name = name->get<std::string>();
    record.reason = *parsedReason;
    record.deletedAt = *parsedDate;
    return record;
}

} // namespace orrindel
