/*
 * Takes snapshots in a plain encoding: a magic line, a header line, then a record per item, its
 * fields parted by null characters and its end marked by a newline. The projects' items come
 * first, then the trash. recordsOf drops the two front lines, so tests can compare contents apart
 * from the header.
 */
#include "tests/app/TestDoubles.h"

#include <stdexcept>

namespace orrindel::testing {
namespace {

constexpr std::string_view magic = "test-snapshot\n";

void appendItem(std::string& out, const RawItem& item) {
    out += item.service + '\0' + item.account + '\0' + item.label.value_or("-") + '\0' +
           toString(item.value) + '\0' + (item.generic ? toString(*item.generic) : "-") + '\n';
}

} // namespace

BackupOperations::Snapshot CheckingOperations::snapshot(SecretStore& store,
                                                        const std::string& computerName,
                                                        const std::string& appVersion, Date now) {
    violations_.check();
    ++snapshots;
    std::string records;
    for (const auto& project : store.listProjects())
        for (const auto& item : store.rawItems(store.service(project)))
            appendItem(records, item);
    for (const auto& item : store.rawItems(store.trashService()))
        appendItem(records, item);
    const std::string header =
        computerName + '\0' + appVersion + '\0' + std::to_string(now.sinceReferenceDate) + '\n';
    // The digest covers the records alone, so the same items under another computer name or time
    // give the same digest.
    return Snapshot{.digest = sha256HexString(sha256(toBytes(records))),
                    .encoded = toBytes(std::string(magic) + header + records)};
}

Bytes CheckingOperations::recordsOf(const Bytes& encoded) {
    const std::string text = toString(encoded);
    if (text.rfind(magic, 0) != 0)
        throw std::runtime_error("not a snapshot");
    // The search starts past the magic's own newline, so it finds the end of the header.
    const auto headerEnd = text.find('\n', magic.size());
    return toBytes(text.substr(headerEnd + 1));
}

} // namespace orrindel::testing
