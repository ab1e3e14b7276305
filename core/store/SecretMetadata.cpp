/*
 * Turns a secret's details into JSON text and back. Writing goes through toJson, and the tryEncode
 * form first rules out values that JSON can't carry. Both decode overloads end in
 * secretMetadataFromJson, which checks kind first and then each optional member. One member of the
 * wrong type refuses the whole object, so a caller never gets half-read details.
 */
#include "core/store/SecretMetadata.h"

#include "core/store/JsonRead.h"

#include <cmath>
#include <limits>

namespace orrindel {

using nlohmann::json;

json toJson(const SecretMetadata& m) {
    json j = json::object();
    j["kind"] = std::string(toString(m.kind));
    // Presence decides here, not the value: a position of 0 or a hideInAgentOutput of false is
    // still written, and only an empty optional is left out.
    if (m.filename)
        j["filename"] = *m.filename;
    if (m.byteCount)
        j["byteCount"] = *m.byteCount;
    if (m.note)
        j["note"] = *m.note;
    if (m.tags)
        j["tags"] = *m.tags;
    if (m.position)
        j["position"] = *m.position;
    if (m.added)
        j["added"] = m.added->sinceReferenceDate;
    if (m.modified)
        j["modified"] = m.modified->sinceReferenceDate;
    if (m.hideInAgentOutput)
        j["hideInAgentOutput"] = *m.hideInAgentOutput;
    return j;
}

std::string encodeSecretMetadata(const SecretMetadata& metadata) {
    return toJson(metadata).dump();
}

std::optional<std::string> tryEncodeSecretMetadata(const SecretMetadata& m) {
    auto finite = [](std::optional<double> v) { return !v || std::isfinite(*v); };
    auto seconds = [](const std::optional<Date>& d) {
        return d ? std::optional<double>(d->sinceReferenceDate) : std::nullopt;
    };
    // This check has to come before dump, which writes a NaN or infinity as null without throwing,
    // so the catch below would not notice the lost number.
    if (!finite(m.position) || !finite(seconds(m.added)) || !finite(seconds(m.modified)))
        return std::nullopt;
    try {
        return toJson(m).dump();
    } catch (const json::type_error&) {
        return std::nullopt; // text that is not UTF-8
    }
}

std::optional<SecretMetadata> secretMetadataFromJson(const json& j) {
    using namespace jsonread;
    if (!j.is_object())
        return std::nullopt;
    const auto* kind = member(j, "kind");
    if (!kind || !kind->is_string())
        return std::nullopt;
    auto parsedKind = secretKindFromString(kind->get<std::string>());
    if (!parsedKind)
        return std::nullopt;

    SecretMetadata m;
    m.kind = *parsedKind;
    if (!readString(j, "filename", m.filename) || !readString(j, "note", m.note) ||
        !readDouble(j, "position", m.position) ||
        !readBool(j, "hideInAgentOutput", m.hideInAgentOutput))
        return std::nullopt;

    if (const auto* v = member(j, "byteCount")) {
        if (v->is_number_integer()) {
            // The library holds large positive integers as unsigned. One above the signed maximum,
            // such as 9223372036854775808, would turn negative in the conversion below, so it is
            // refused.
            if (v->is_number_unsigned() &&
                v->get<std::uint64_t>() >
                    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
            m.byteCount = v->get<std::int64_t>();
        } else if (v->is_number_float()) {
            double d = v->get<double>();
            // A whole number written as a float is accepted: 12.0 gives 12, while 12.5 is refused.
            // The bound lies just under 2^63 (about 9.22e18), which keeps the cast in range; NaN
            // fails the first test and infinity the second.
            if (std::trunc(d) != d || std::fabs(d) > 9.2e18)
                return std::nullopt;
            m.byteCount = static_cast<std::int64_t>(d);
        } else {
            return std::nullopt;
        }
    }
    if (const auto* v = member(j, "tags")) {
        if (!v->is_array())
            return std::nullopt;
        // Tags are gathered aside and assigned once every element has proved to be a string. An
        // empty array gives a present but empty list, which toJson writes back as an array, unlike
        // absent tags.
        std::vector<std::string> tags;
        for (const auto& t : *v) {
            if (!t.is_string())
                return std::nullopt;
            tags.push_back(t.get<std::string>());
        }
        m.tags = std::move(tags);
    }
    Slot<double> added, modified;
    if (!readDouble(j, "added", added) || !readDouble(j, "modified", modified))
        return std::nullopt;
    if (added)
        m.added = Date{*added};
    if (modified)
        m.modified = Date{*modified};
    return m;
}

std::optional<SecretMetadata> decodeSecretMetadata(std::string_view text) {
    return jsonread::decode(text, secretMetadataFromJson);
}

std::optional<SecretMetadata> decodeSecretMetadata(const Bytes& bytes) {
    return decodeSecretMetadata(jsonread::textOf(bytes));
}

} // namespace orrindel
