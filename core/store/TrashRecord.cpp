#include "core/store/TrashRecord.h"

#include "core/store/JsonRead.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

// --- ISO 8601 in UTC, whole seconds -----------------------------------------------------------

constexpr std::int64_t secondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string formatDate(Date date) {
    const double unix = std::floor(date.unixSeconds());
    // Years 1 to 9999 are what the four-digit form can say.
    constexpr double first = -62135596800.0, afterLast = 253402300800.0;
    if (!std::isfinite(unix) || unix < first || unix >= afterLast)
        throw std::invalid_argument("The clock gave a date that can't be kept in Recently "
                                    "Deleted.");
    const auto seconds = static_cast<std::int64_t>(unix);
    std::int64_t days = seconds / secondsPerDay;
    std::int64_t rest = seconds % secondsPerDay;
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    const Civil c = civilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(c.year),
                  c.month, c.day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return text;
}

std::optional<unsigned> digits(std::string_view text, std::size_t at, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

// Exactly "YYYY-MM-DDTHH:MM:SSZ"; fractions, offsets and other forms are refused.
std::optional<Date> parseDate(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const std::int64_t seconds =
        daysFromCivil(*year, *month, *day) * secondsPerDay + *hour * 3600 + *minute * 60 + *second;
    return Date::fromUnix(static_cast<double>(seconds));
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
    j["deletedAt"] = formatDate(deletedAt);
    try {
        return j.dump();
    } catch (const json::type_error&) {
        throw std::invalid_argument("The details of " + name +
                                    " aren't valid text, so they can't be kept in Recently "
                                    "Deleted.");
    }
}

std::optional<TrashRecord> TrashRecord::decode(const Bytes& bytes) {
    const json j = jsonread::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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
    auto parsedDate = parseDate(deletedAt->get<std::string>());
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
