/*
 * Collects the store's items into a sorted snapshot, writes it as hand-built JSON and reads it
 * back through nlohmann::json. The writer emits keys in a fixed order, and encoded and
 * contentDigest share appendRecords, so the digest covers the same record text that the encoded
 * JSON carries. Reading checks each field as it goes and ends in fail, which throws
 * BackupSnapshotDecodingError. Only make sorts the records; encoding, decoding and hashing keep
 * the order they are given.
 */
#include "core/backup/BackupSnapshot.h"

#include "core/backup/CalendarFields.h"
#include "core/backup/JsonText.h"
#include "core/platform/Base64.h"
#include "core/platform/Sha256.h"
#include "core/store/SecretStore.h"
#include "core/store/StringOrder.h"
#include "core/store/Unicode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace orrindel {
namespace {

// A backup that could not be decoded again must never be written.
void appendText(std::string& out, std::string_view text) {
    if (!unicode::isValidUtf8(text))
        throw BackupSnapshotEncodingError("backup snapshot: a text is not UTF-8");
    jsontext::appendString(out, text);
}

void appendOptionalString(std::string& out, const std::optional<std::string>& text) {
    if (text)
        appendText(out, *text);
    else
        out += "null";
}

// The keys are in alphabetical order by hand. Their order is part of what contentDigest hashes, so
// moving, adding or renaming one changes the digest of the same items.
void appendRecord(std::string& out, const BackupRecord& r) {
    out += "{\"account\":";
    appendText(out, r.account);
    out += ",\"generic\":";
    // An absent generic is written as null and a present but empty one as an empty string, so the
    // two stay distinct.
    appendOptionalString(out, r.generic ? std::optional(base64::encode(*r.generic)) : std::nullopt);
    out += ",\"label\":";
    appendOptionalString(out, r.label);
    out += ",\"service\":";
    appendText(out, r.service);
    out += ",\"value\":";
    // Base64 is plain ASCII, so this skips the UTF-8 check that appendText makes.
    jsontext::appendString(out, base64::encode(r.value));
    out += '}';
}

void appendRecords(std::string& out, const std::vector<BackupRecord>& records) {
    out += '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ',';
        appendRecord(out, records[i]);
    }
    out += ']';
}

// The fraction of a second is lost here: 86399.9 becomes 1970-01-01T23:59:59Z, and decoding that
// gives 86399.
std::string isoDate(Date date) {
    const std::tm utc = calendarFields(date, CalendarZone::utc);
    // Six ints of at most 11 characters, six separators and the terminator come to 73 bytes, so
    // this holds even out-of-range fields.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

[[noreturn]] void fail(const std::string& why) {
    throw BackupSnapshotDecodingError("backup snapshot: " + why);
}

// Only "yyyy-MM-ddTHH:mm:ssZ".
Date parseIsoDate(const std::string& text) {
    // A '0' in the form stands for a digit; every other character must match exactly. The size is
    // compared first, which keeps text[i] in range.
    static constexpr std::string_view form = "0000-00-00T00:00:00Z";
    bool matches = text.size() == form.size();
    for (std::size_t i = 0; matches && i < form.size(); ++i)
        matches = form[i] == '0' ? (text[i] >= '0' && text[i] <= '9') : text[i] == form[i];
    if (!matches)
        fail("date " + text);
    // Relies on the form check above: the pieces are two to four digits, so stoi can neither fail
    // nor overflow.
    auto number = [&](std::size_t at, std::size_t length) {
        return std::stoi(text.substr(at, length));
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2),
              mi = number(14, 2), s = number(17, 2);
    // Day 31 passes for every month here; the check after timegm catches days the month lacks. A
    // leap second written as 60 is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        fail("date " + text);
    std::tm utc{};
    utc.tm_year = y - 1900;
    utc.tm_mon = mo - 1;
    utc.tm_mday = d;
    utc.tm_hour = h;
    utc.tm_min = mi;
    utc.tm_sec = s;
    // timegm normalises the fields in place: 2023-02-30 comes back as 2 March, so the day no
    // longer equals d and the date is refused instead of silently shifted.
    const std::time_t t = ::timegm(&utc);
    if (utc.tm_mday != d || utc.tm_mon != mo - 1)
        fail("date " + text);
    return Date::fromUnix(static_cast<double>(t));
}

// Null counts as missing. The reference points into the object passed in, which must outlive it.
const nlohmann::json& required(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(std::string("missing ") + key);
    return *it;
}

std::string requiredString(const nlohmann::json& object, const char* key) {
    const auto& v = required(object, key);
    if (!v.is_string())
        fail(std::string("not a string: ") + key);
    return v.get<std::string>();
}

// The error names only the key, so the text of a secret value doesn't end up in a message.
Bytes fromBase64(const std::string& text, const char* key) {
    auto bytes = base64::decode(text);
    if (!bytes)
        fail(std::string("bad Base64 in ") + key);
    return std::move(*bytes);
}

// A missing key and null both give an absent value, matching the null that appendOptionalString
// writes; any other non-string type is an error.
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        fail(std::string("not a string: ") + key);
    return it->get<std::string>();
}

// Equality is tested with namesEqual rather than ==, so services that it treats as the same name
// fall through to the account comparison.
bool recordLess(const BackupRecord& a, const BackupRecord& b) {
    if (!namesEqual(a.service, b.service))
        return nameLess(a.service, b.service);
    return nameLess(a.account, b.account);
}

// Once both sides agree on being present, testing a alone is enough to dereference both.
bool optionalTextEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a || namesEqual(*a, *b));
}

} // namespace

// Texts are compared as names through namesEqual, while value and generic must match byte for
// byte.
bool operator==(const BackupRecord& a, const BackupRecord& b) {
    return namesEqual(a.service, b.service) && namesEqual(a.account, b.account) &&
           optionalTextEqual(a.label, b.label) && a.value == b.value && a.generic == b.generic;
}

bool operator==(const BackupSnapshot& a, const BackupSnapshot& b) {
    return a.createdAt == b.createdAt && namesEqual(a.macName, b.macName) &&
           namesEqual(a.appVersion, b.appVersion) && a.records == b.records;
}

BackupSnapshot BackupSnapshot::make(SecretStore& store, std::string macName, std::string appVersion,
                                    Date createdAt) {
    std::vector<std::string> services;
    for (const auto& project : store.listProjects())
        services.push_back(store.service(project));
    services.push_back(store.trashService());

    BackupSnapshot snapshot{createdAt, std::move(macName), std::move(appVersion), {}};
    for (const auto& service : services)
        for (const auto& item : store.rawItems(service))
            snapshot.records.push_back(BackupRecord::from(item));
    // Stable, so records with the same service and account keep the order in which the store
    // returned them.
    std::stable_sort(snapshot.records.begin(), snapshot.records.end(), recordLess);
    return snapshot;
}

Bytes BackupSnapshot::encoded() const {
    std::string out = "{\"appVersion\":";
    appendText(out, appVersion);
    out += ",\"createdAt\":";
    jsontext::appendString(out, isoDate(createdAt));
    out += ",\"macName\":";
    appendText(out, macName);
    out += ",\"records\":";
    appendRecords(out, records);
    out += '}';
    return toBytes(out);
}

BackupSnapshot BackupSnapshot::decode(const Bytes& json) {
    // The last argument turns off exceptions: malformed input gives a discarded value, which the
    // next check turns into this module's own decoding error.
    const nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        fail("not a JSON object");
    BackupSnapshot snapshot;
    snapshot.createdAt = parseIsoDate(requiredString(root, "createdAt"));
    snapshot.macName = requiredString(root, "macName");
    snapshot.appVersion = requiredString(root, "appVersion");
    const auto& records = required(root, "records");
    if (!records.is_array())
        fail("records is not a list");
    snapshot.records.reserve(records.size());
    for (const auto& r : records) {
        if (!r.is_object())
            fail("record is not an object");
        BackupRecord record;
        record.service = requiredString(r, "service");
        record.account = requiredString(r, "account");
        record.value = fromBase64(requiredString(r, "value"), "value");
        record.label = optionalString(r, "label");
        if (auto generic = optionalString(r, "generic"))
            record.generic = fromBase64(*generic, "generic");
        snapshot.records.push_back(std::move(record));
    }
    return snapshot;
}

// Hashes the list in its current order, so the same records in another order give another digest.
// With no records it hashes the text "[]".
std::string BackupSnapshot::contentDigest() const {
    std::string json;
    appendRecords(json, records);
    return sha256HexString(sha256(toBytes(json)));
}

} // namespace orrindel
