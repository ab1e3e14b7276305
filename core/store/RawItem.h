#pragma once

#include "core/store/Bytes.h"

#include <optional>
#include <string>

namespace orrindel {

// One keyring item exactly as stored.
struct RawItem {
    std::string service;
    std::string account;
    std::optional<std::string> label;
    Bytes value;
    std::optional<Bytes> generic;

    friend bool operator==(const RawItem&, const RawItem&) = default;
};

// The same item without its value.
struct RawAttributes {
    std::string service;
    std::string account;
    std::optional<std::string> label;
    std::optional<Bytes> generic;

    static RawAttributes of(const RawItem& item) {
        return {item.service, item.account, item.label, item.generic};
    }

    friend bool operator==(const RawAttributes&, const RawAttributes&) = default;
};

} // namespace orrindel
