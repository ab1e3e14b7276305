/*
 * Gives both halves of the contract short ways to build secrets and to reduce items and summaries
 * to the part a test compares. All of it sits in an unnamed namespace, so each source that
 * includes it gets its own copy.
 */
#pragma once

// What the two halves of the store contract share.

#include "core/store/Project.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/SecretMetadata.h"
#include "tests/support/StoreContract.h"
#include <algorithm>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace {

using namespace orrindel;
using orrindel::testsupport::expectRefused;
using orrindel::testsupport::snapshot;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string marker(Project::markerAccount);

inline Secret textSecret(std::string project, std::string name, std::string value) {
    return Secret{std::move(project), std::move(name), toBytes(value), SecretMetadata{}};
}

inline std::vector<std::string> accountsOf(const std::vector<RawItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.account);
    return result;
}

inline std::vector<std::string> namesOf(const std::vector<SecretSummary>& summaries) {
    std::vector<std::string> result;
    for (const auto& s : summaries)
        result.push_back(s.name);
    return result;
}

// A missing attribute gives JSON null and unparsable bytes give a discarded value, not an
// exception, so neither equals an expected object.
inline nlohmann::json genericJson(const RawItem& item) {
    if (!item.generic)
        return nullptr;
    return nlohmann::json::parse(item.generic->begin(), item.generic->end(), nullptr, false);
}

} // namespace
