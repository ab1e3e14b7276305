/*
 * Runs the shared SafeStoreContract suite against the in-memory store, with a factory that builds
 * a new store on each call.
 */
#include "core/store/InMemoryStore.h"
#include "tests/support/SafeStoreContract.h"

#include <memory>

INSTANTIATE_TEST_SUITE_P(InMemory, SafeStoreContract,
                         ::testing::Values(orrindel::testsupport::StoreFactory{
                             "InMemory",
                             [] { return std::make_unique<orrindel::InMemoryStore>(); }}),
                         orrindel::testsupport::storeFactoryName);
