#pragma once

#include "core/store/Bytes.h"
#include "core/store/RawItem.h"

#include <optional>
#include <string>

namespace orrindel {

// One keyring item inside a backup, field by field as the store holds it.
struct BackupRecord {
    std::string service;
    std::string account;
    std::optional<std::string> label;
    Bytes value;
    std::optional<Bytes> generic;

    static BackupRecord from(const RawItem& item) {
        return {item.service, item.account, item.label, item.value, item.generic};
    }
    RawItem item() const { return {service, account, label, value, generic}; }
    RawAttributes attributes() const { return {service, account, label, generic}; }
    // The service, "/" and the account.
    std::string id() const { return service + "/" + account; }

    // Texts compare by canonical equivalence, bytes exactly.
    friend bool operator==(const BackupRecord& a, const BackupRecord& b);
};

} // namespace orrindel
