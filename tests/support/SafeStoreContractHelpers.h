#pragma once

// What the two halves of the safe store contract share.

#include "core/store/Project.h"
#include "core/store/ProjectMetadata.h"
#include "core/store/StoreError.h"
#include "core/store/TrashError.h"
#include "core/store/TrashRecord.h"
#include "tests/support/SafeStoreContract.h"
#include <algorithm>
#include <gmock/gmock.h>

namespace {

using namespace orrindel;
using orrindel::testsupport::snapshot;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string marker(Project::markerAccount);
// 2025-03-01T12:34:56Z: the clock of the fixture without its fraction.
const Date kWholeSecond = Date::fromUnix(1740832496.0);

inline Secret textSecret(std::string project, std::string name, std::string value,
                         SecretMetadata metadata = {}) {
    return Secret{std::move(project), std::move(name), toBytes(value), std::move(metadata)};
}

inline SecretMetadata positioned(double position, std::string note = {}) {
    SecretMetadata m;
    m.position = position;
    if (!note.empty())
        m.note = std::move(note);
    return m;
}

inline std::vector<std::string> namesOf(const std::vector<SecretSummary>& summaries) {
    std::vector<std::string> result;
    for (const auto& s : summaries)
        result.push_back(s.name);
    return result;
}

// Runs operation, expects exactly the TrashError given (case, payload, sentence) and the store
// to look as before.
inline void expectTrashRefusal(SecretStore& store, const std::function<void()>& operation,
                               const TrashError& expected) {
    auto before = snapshot(store);
    try {
        operation();
        ADD_FAILURE() << "succeeded; expected: " << expected.message();
    } catch (const TrashError& error) {
        EXPECT_EQ(error, expected) << error.message();
        EXPECT_EQ(error.message(), expected.message());
    }
    EXPECT_EQ(snapshot(store), before) << "a refused operation changed the store";
}

} // namespace
