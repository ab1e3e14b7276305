/*
 * Runs the shared SafeStoreContract suite on the keychain store, with a new TestKeychainStore from
 * each factory call.
 */
#include "tests/platform/TestKeychain.h"
#include "tests/support/SafeStoreContract.h"

INSTANTIATE_TEST_SUITE_P(
    Keychain, SafeStoreContract,
    ::testing::Values(orrindel::testsupport::StoreFactory{
        "Keychain", [] { return std::make_unique<orrindel::testing::TestKeychainStore>(); }}),
    orrindel::testsupport::storeFactoryName);
