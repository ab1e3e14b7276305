#pragma once

// The contract every SecretStore keeps, as one value-parameterised GoogleTest suite.
//
// A store's test file instantiates it with a factory that gives a fresh, EMPTY store for every
// test (only "shared" listed, no items in any of the store's services). The store is destroyed
// at the end of the test, so a store kept outside the process (the keyring) should clean up in
// its destructor or use a prefix of its own per test:
//
//     #include "tests/support/StoreContract.h"
//
//     INSTANTIATE_TEST_SUITE_P(
//         InMemory, StoreContract,
//         ::testing::Values(orrindel::testsupport::StoreFactory{
//             "InMemory", [] { return std::make_unique<orrindel::InMemoryStore>(); }}),
//         orrindel::testsupport::storeFactoryName);
//
// The suite checks only what both stores share: it never looks at labels, at the dates the
// keyring fills in, or at the exact bytes of generic attributes the store writes itself (it
// decodes them instead).
//
// The helpers below (snapshot, expectRefused) are also meant for store-specific suites.

#include "core/store/SecretStore.h"
#include "core/store/StoreError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orrindel::testsupport {

struct StoreFactory {
    // Shown in the test names; letters, digits and underscores only.
    std::string name;
    std::function<std::unique_ptr<SecretStore>()> make;
};

inline void PrintTo(const StoreFactory& factory, std::ostream* out) {
    *out << factory.name;
}

// For INSTANTIATE_TEST_SUITE_P's fourth argument.
std::string storeFactoryName(const ::testing::TestParamInfo<StoreFactory>& info);

// Everything a store shows through its raw view: the listed projects, every item of their
// services and of the Recently Deleted and backup key services. Equal snapshots mean that an
// operation changed nothing a caller could see.
struct StoreSnapshot {
    std::vector<std::string> projects;
    std::vector<std::vector<RawItem>> projectItems;
    std::vector<RawItem> trashItems;
    std::vector<RawItem> backupKeyItems;

    friend bool operator==(const StoreSnapshot&, const StoreSnapshot&) = default;
};
StoreSnapshot snapshot(SecretStore& store);
void PrintTo(const StoreSnapshot& snapshot, std::ostream* out);

// Runs `operation`, expects it to throw exactly `expected` (case, payload and sentence) and the
// store to look exactly as before.
void expectRefused(SecretStore& store, const std::function<void()>& operation,
                   const StoreError& expected);

// Linking any test file that includes this header pulls the suite in from the support library.
int storeContractAnchor();
int storeContractMovesAnchor();
namespace {
[[maybe_unused]] const int storeContractLinked = storeContractAnchor();
}

class StoreContract : public ::testing::TestWithParam<StoreFactory> {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<SecretStore> store;
};

} // namespace orrindel::testsupport

using orrindel::testsupport::StoreContract;
