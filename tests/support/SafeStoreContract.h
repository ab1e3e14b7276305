#pragma once

// What SafeStore and Recently Deleted promise on any SecretStore, as one value-parameterised
// GoogleTest suite. A store's test file instantiates it with the same factory as the store
// contract (a fresh, EMPTY store for every test):
//
//     #include "tests/support/SafeStoreContract.h"
//
//     INSTANTIATE_TEST_SUITE_P(
//         InMemory, SafeStoreContract,
//         ::testing::Values(orrindel::testsupport::StoreFactory{
//             "InMemory", [] { return std::make_unique<orrindel::InMemoryStore>(); }}),
//         orrindel::testsupport::storeFactoryName);
//
// The SafeStore works on the store through an InterceptingStore, so tests can play another
// computer changing items mid-way or a store that reads back wrong; checks of what is left
// behind look at the store itself.

#include "core/store/SafeStore.h"
#include "core/store/TrashRecord.h"
#include "tests/support/InterceptingStore.h"
#include "tests/support/StoreContract.h"

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testsupport {

// Linking any test file that includes this header pulls the suite in from the support library.
int safeStoreContractAnchor();
int safeStoreContractRestoresAnchor();
namespace {
[[maybe_unused]] const int safeStoreContractLinked = safeStoreContractAnchor();
}

class SafeStoreContract : public ::testing::TestWithParam<StoreFactory> {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The store as it is, without interception.
    std::shared_ptr<SecretStore> store;
    std::shared_ptr<InterceptingStore> intercepting;
    SafeStore safe;
    // 2025-03-01T12:34:56.25Z; tests move it on.
    Date clock = Date::fromUnix(1740832496.25);

    std::string valueOf(const std::string& project, const std::string& name);
    // Adds a Recently Deleted item holding the record, as another computer might.
    TrashEntry addTrashRecord(const std::string& id, const TrashRecord& record,
                              const std::string& value = "kept");
    // A record of a deleted text secret of project, dated 2025-03-01T12:34:56Z.
    TrashRecord secretRecord(const std::string& project, const std::string& name);
    // Project "web" sorted by hand at position 7, with secrets A, B and C at positions 3, 1, 2.
    void makeWebProject();
};

} // namespace orrindel::testsupport

using orrindel::testsupport::SafeStoreContract;
