#include "core/store/TrashRecord.h"

#include "core/store/IsoDate.h"
#include "core/store/JsonRead.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

namespace orrindel {
namespace {

using nlohmann::json;

// --- Padded standard Base64 -------------------------------------------------------------------

std::string base64Encode(const Bytes& bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX / 4 * 3))
        throw std::invalid_argument("The details are too long to keep in Recently Deleted.");
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

bool isBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// OpenSSL's decoder skips white space and accepts some unpadded input, so the text is checked
// to be exactly padded Base64 first.
std::optional<Bytes> base64Decode(const std::string& text) {
    if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!isBase64Letter(text[i]))
            return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size())
        return std::nullopt;
    out.resize(out.size() - padding);
    return out;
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
    o["generic"] = original.generic ? json(base64Encode(*original.generic)) : json(nullptr);

    json j = json::object(); // an ordered map: dump() writes the keys sorted
    j["kind"] = std::string(toString(kind));
    j["original"] = std::move(o);
    j["project"] = project;
    j["name"] = name;
    j["reason"] = std::string(toString(reason));
    j["batch"] = optionalText(batch);
    const auto deletedAtText = isodate::format(deletedAt);
    if (!deletedAtText)
        throw std::invalid_argument("The clock gave a date that can't be kept in Recently "
                                    "Deleted.");
    j["deletedAt"] = *deletedAtText;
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

    const json* kind = requiredString(j, "kind");
    const json* reason = requiredString(j, "reason");
    const json* project = requiredString(j, "project");
    const json* name = requiredString(j, "name");
    const json* deletedAt = requiredString(j, "deletedAt");
    const json* original = jsonread::member(j, "original");
    if (!kind || !reason || !project || !name || !deletedAt || !original)
        return std::nullopt;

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
