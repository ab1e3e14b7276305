// The safe store contract, continued: restoring from Recently Deleted and what other writers do
// meanwhile.
#include "tests/support/SafeStoreContract.h"
#include "tests/support/SafeStoreContractHelpers.h"

namespace orrindel::testsupport {

// Pins down how restores, project deletions and copy checks end when a name is taken, a call fails
// or another writer steps in. Tests usually arrange items straight on store, act through safe,
// whose calls pass the hooks of intercepting, and then look at store again, so a hook can falsify
// a read without touching what is stored. A hook stays until it is reset, so tests about a failing
// restore install theirs after the deletion that makes the entry. The function's value has no use:
// a reference to it makes the linker take this object out of a static library, and with it the
// tests that register themselves at start-up.
int safeStoreContractRestoresAnchor() {
    return 0;
}

} // namespace orrindel::testsupport

namespace {

// ---- Restoring

TEST_P(SafeStoreContract, RestoringOverATakenNameChangesNothing) {
    store->createProject("web");
    store->addSecret(textSecret("web", "API_KEY", "old"));
    TrashEntry entry = safe.deleteSecret("web", "API_KEY");
    // The name is taken again after the deletion, so the entry holds "old" while the store holds
    // "new". A plain restore may not choose between them.
    store->addSecret(textSecret("web", "API_KEY", "new"));
    testsupport::expectRefused(
        *store, [&] { safe.restore(entry); }, StoreError::secretExists("API_KEY"));
    // "api_key" differs from the taken name in case alone, yet the error has to be about the name
    // rule and not about a taken name.
    for (const char* name : {"api_key", ""})
        testsupport::expectRefused(
            *store, [&] { safe.restoreAs(entry, name); }, StoreError::invalidName(name));
}

// Another program may name a secret against the variable rule. The list shows it and a delete
// keeps its copy, so Undo, Restore and the project's restore put it back exactly as it was.
TEST_P(SafeStoreContract, ASecretAnotherProgramNamedGoesBackAsItWas) {
    store->createProject("web");
    const std::string service = store->service("web");
    using Restore = std::function<void(const TrashEntry&)>;
    const std::vector<std::pair<const char*, Restore>> restores{
        {"restore", [&](const TrashEntry& e) { safe.restore(e); }},
        {"restoreReplacing", [&](const TrashEntry& e) { safe.restoreReplacing(e); }},
    };
    // The names break the rule in different ways: a hyphen, lower case, a leading digit, and an
    // equals sign with a slash.
    for (const char* name : {"KEY-03", "api_key", "1ST", "PATH=/x"}) {
        // Written raw so that the item has a label and details of its own, which a restore has to
        // bring back instead of building new ones.
        store->addRawItem({service, name, "Another program's item",
                           toBytes(std::string("v-") + name),
                           toBytes(R"({"kind":"text","note":"theirs"})")});
        // Taken once per name and compared after both single restores and the project restore, so
        // every round has to leave the store as the next one expects it.
        const auto before = snapshot(*store);
        for (const auto& [how, restore] : restores) {
            SCOPED_TRACE(std::string(name) + " " + how);
            const TrashEntry entry = safe.deleteSecret("web", name);
            EXPECT_FALSE(store->secret("web", name));
            // Exactly one entry also proves that the copy from the round before went away with its
            // restore.
            EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{entry});
            EXPECT_TRUE(entry.isReadable);
            EXPECT_EQ(toString(safe.storedValue(entry)), std::string("v-") + name);
            restore(entry);
            EXPECT_EQ(snapshot(*store), before);
        }
        SCOPED_TRACE(std::string(name) + " with its project");
        ProjectDeletion deletion = safe.deleteProject("web");
        // The project's own item comes back too, but restored lists secrets, so the secret's name
        // is expected alone.
        BatchRestore restored = safe.restoreBatch(deletion.batch);
        EXPECT_THAT(restored.restored, ElementsAre(name));
        EXPECT_THAT(restored.failed, IsEmpty());
        EXPECT_EQ(snapshot(*store), before);
        // Without this the next name would share the project with this one, and the project
        // restore would report two names instead of one.
        store->deleteRawItem(service, name);
    }
}

// A run stopped between keeping the copy and deleting or overwriting leaves the secret both in
// place and in Recently Deleted. Restoring that entry puts nothing back twice.
TEST_P(SafeStoreContract, ACopyWhoseSecretIsStillInPlaceRestoresWithoutADuplicate) {
    store->createProject("web");
    const Secret secret = textSecret("web", "API_KEY", "s3cr3t", positioned(2, "n"));
    store->addSecret(secret);
    // The raw item is read once and handed to keepVerifiedCopy below, which keeps a copy and
    // leaves the secret where it is. That is the state a stopped run leaves, reached without
    // stopping one.
    const RawItem item = *store->rawItem(store->service("web"), "API_KEY");
    using Restore = std::function<void(const TrashEntry&)>;
    const std::vector<std::pair<const char*, Restore>> restores{
        {"restore", [&](const TrashEntry& e) { safe.restore(e); }},
        {"restoreReplacing", [&](const TrashEntry& e) { safe.restoreReplacing(e); }},
    };
    // Two reasons times two ways to restore make four rounds. Each ends with the secret in place
    // and no entry, so the next can keep a fresh copy of the same item.
    for (TrashEntry::Reason reason : {TrashEntry::Reason::deleted, TrashEntry::Reason::replaced}) {
        for (const auto& [how, restore] : restores) {
            SCOPED_TRACE(std::string(how) + " " + std::string(toString(reason)));
            const TrashEntry entry =
                safe.keepVerifiedCopy(item, "web", "API_KEY", TrashEntry::Kind::secret, reason, {});
            EXPECT_TRUE(safe.isInPlace(entry));
            restore(entry);
            EXPECT_EQ(store->secret("web", "API_KEY"), secret);
            EXPECT_THAT(namesOf(store->listSecrets("web")), ElementsAre("API_KEY"));
            EXPECT_THAT(safe.recentlyDeleted(), IsEmpty()) << "no copy of the same value is added";
        }
    }

    // Another value, or the same value with other details, is no longer the kept secret: a
    // plain restore changes nothing, and replacing keeps the current item first.
    const TrashEntry entry = safe.keepVerifiedCopy(item, "web", "API_KEY", TrashEntry::Kind::secret,
                                                   TrashEntry::Reason::deleted, {});
    // The value is still "s3cr3t" and only the note differs, so this shows that details alone
    // decide against being in place.
    store->updateMetadata("web", "API_KEY", positioned(2, "changed"));
    EXPECT_FALSE(safe.isInPlace(entry));
    testsupport::expectRefused(
        *store, [&] { safe.restore(entry); }, StoreError::secretExists("API_KEY"));
    // The note goes back to "n" first, so that in the next check the value is the sole difference.
    store->updateMetadata("web", "API_KEY", positioned(2, "n"));
    store->saveSecret(textSecret("web", "API_KEY", "other", positioned(2, "n")));
    EXPECT_FALSE(safe.isInPlace(entry));
    testsupport::expectRefused(
        *store, [&] { safe.restore(entry); }, StoreError::secretExists("API_KEY"));
    safe.restoreReplacing(entry);
    EXPECT_EQ(store->secret("web", "API_KEY"), secret);
    // The restored entry is gone and a new one has taken its place: one entry in total, holding
    // the "other" that the restore pushed out.
    const auto kept = safe.recentlyDeleted();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, TrashEntry::Reason::replaced);
    EXPECT_EQ(toString(safe.storedValue(kept[0])), "other");
}

// The secrets are found in place and still count as restored, so a user who restores after a
// stopped deletion sees the same result as after a finished one.
TEST_P(SafeStoreContract, AProjectDeletionThatStoppedAfterItsCopiesRestoresWhole) {
    makeWebProject();
    const auto before = snapshot(*store);
    // The raw items have to be read before the deletion, which removes them from the project's
    // service.
    std::vector<RawItem> items = store->rawItems(store->service("web"));
    // The project's own item first, as the store needs it.
    std::stable_partition(items.begin(), items.end(),
                          [](const RawItem& item) { return item.account == marker; });
    ProjectDeletion deletion = safe.deleteProject("web");
    // As if the run had stopped before deleting anything.
    for (const auto& item : items)
        store->addRawItem(item);
    // The project entry is not in place even though equal settings are back in the store:
    // isInPlace answers true for secrets alone here.
    for (const auto& entry : safe.recentlyDeleted())
        EXPECT_EQ(safe.isInPlace(entry), entry.kind == TrashEntry::Kind::secret) << entry.name;

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    // Sorted because the order of restored is not part of what this test pins down.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "B", "C"));
    EXPECT_THAT(restored.taken, IsEmpty());
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    EXPECT_EQ(snapshot(*store), before);
}

// A rename changes the name and the label that contains it. The value "old", position 9 and note
// "n" come from the copy, and the "new" secret holding the old name does not block it.
TEST_P(SafeStoreContract, RestoringUnderAnotherNameKeepsValueAndDetails) {
    store->createProject("web");
    store->addSecret(textSecret("web", "API_KEY", "old", positioned(9, "n")));
    TrashEntry entry = safe.deleteSecret("web", "API_KEY");
    store->addSecret(textSecret("web", "API_KEY", "new"));

    // The second argument holds the names already taken. With "API_KEY" among them the suggestion
    // is "API_KEY_RESTORED", which the checks below spell out.
    const std::string name = SafeStore::suggestedRestoreName("API_KEY", {"API_KEY"});
    safe.restoreAs(entry, name);
    EXPECT_EQ(store->secret("web", name),
              textSecret("web", "API_KEY_RESTORED", "old", positioned(9, "n")));
    EXPECT_EQ(store->rawItem(store->service("web"), name)->label, "Orrindel web API_KEY_RESTORED");
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

// The current TOKEN has details and the kept copy has none, so replacing would lose them. The
// refusal has to come before anything is written, as expectTrashRefusal compares the store before
// and after.
TEST_P(SafeStoreContract, ACopyWithoutDetailsCannotReplaceOneWithDetails) {
    store->createProject("web");
    store->addSecret(textSecret("web", "TOKEN", "current"));
    TrashRecord record = secretRecord("web", "TOKEN");
    // Clearing generic is what makes this a copy without details; the rest of the record stays
    // that of an ordinary deleted secret.
    record.original.generic.reset();
    TrashEntry older = addTrashRecord("00000000-0000-4000-8000-000000000001", record, "older");
    expectTrashRefusal(
        *store, [&] { safe.restoreReplacing(older); }, TrashError::olderCantReplace("TOKEN"));
}

TEST_P(SafeStoreContract, SettingsEntriesRestoreOnlyOverTheSameSettings) {
    store->createProject("web");
    store->setProjectMetadata(ProjectMetadata{1.0, std::nullopt}, "web");
    // The secret record serves as a template: the next lines turn it into a settings entry by
    // changing its kind and pointing original at the project's own item.
    TrashRecord record = secretRecord("web", "web");
    record.kind = TrashEntry::Kind::project;
    // The details are read from the store while the position is 1.0, so the first entry matches
    // the current settings, and the same record no longer matches once the position is set to 2.0.
    record.original = {store->service("web"), marker, std::nullopt,
                       store->rawItem(store->service("web"), marker)->generic};
    TrashEntry same = addTrashRecord("00000000-0000-4000-8000-000000000001", record, "");
    // Nothing needs writing when the settings are equal, so the restore succeeds and simply uses
    // up the entry.
    safe.restore(same);
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());

    store->setProjectMetadata(ProjectMetadata{2.0, std::nullopt}, "web");
    TrashEntry differs = addTrashRecord("00000000-0000-4000-8000-000000000002", record, "");
    testsupport::expectRefused(
        *store, [&] { safe.restoreAs(differs, "WEB"); }, StoreError::invalidName("WEB"));
    expectTrashRefusal(
        *store, [&] { safe.restore(differs); }, TrashError::projectSettingsDiffer("web"));
    // Position 1.0 comes back, and the 2.0 it displaces is kept as a project entry with reason
    // replaced, so the list holds one entry again.
    safe.restoreReplacing(differs);
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{1.0, std::nullopt}));
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
    EXPECT_EQ(listed[0].reason, TrashEntry::Reason::replaced);
}

TEST_P(SafeStoreContract, SecretsOfADeletedProjectRestoredOneByOneBringTheProjectBack) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    // Looks in a fresh list on every call because each restore changes it. The kind check leaves
    // out the project entry, and a missing name throws so that the test cannot go on with an empty
    // entry.
    auto entryNamed = [&](const std::string& name) {
        for (const auto& e : safe.recentlyDeleted())
            if (e.kind == TrashEntry::Kind::secret && e.name == name)
                return e;
        throw std::runtime_error("no entry for " + name);
    };
    // The first secret to return brings the project back with its kept settings, position 7 and
    // sorting by hand, rather than with defaults.
    safe.restore(entryNamed("B"));
    EXPECT_EQ(store->projectMetadata("web"),
              (ProjectMetadata{7.0, SecretSort{SecretSort::Key::manual, false}}));
    // Four entries, for A, B, C and the project, less B leave three: the project entry stays for
    // the secrets still to come. It goes with the last of them, as the empty list below shows,
    // even though C returns under another name.
    EXPECT_EQ(safe.recentlyDeleted().size(), 3u);
    safe.restore(entryNamed("A"));
    safe.restoreAs(entryNamed("C"), "C_RESTORED");
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
    // The names come in alphabetical order although the secrets were given positions 3, 1 and 2,
    // so listSecrets does not apply the manual sorting.
    EXPECT_THAT(namesOf(store->listSecrets("web")), ElementsAre("A", "B", "C_RESTORED"));
    (void)deletion;
}

TEST_P(SafeStoreContract, ABatchWhoseNameIsTakenKeepsThatEntryAndTheProjectEntry) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    // Another writer reuses the project name and one secret name, so A and C can return and B
    // cannot.
    store->createProject("web");
    store->addSecret(textSecret("web", "B", "someone else's"));

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "C"));
    ASSERT_EQ(restored.taken.size(), 1u);
    EXPECT_EQ(restored.taken[0].name, "B");
    // A taken name is a conflict for the user to settle and is reported in taken, not as a
    // failure.
    EXPECT_THAT(restored.failed, IsEmpty());
    EXPECT_EQ(valueOf("web", "B"), "someone else's");
    // What is left is B's entry and the project entry, which has to outlast the batch while one of
    // its secrets still waits.
    EXPECT_EQ(safe.recentlyDeleted().size(), 2u);

    // An unknown batch gives an empty result instead of an error.
    EXPECT_EQ(safe.restoreBatch("no such batch"), BatchRestore{});
}

TEST_P(SafeStoreContract, ReplacingKeepsTheCurrentItemOnlyForProjectItemsOfTheSamePlace) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    store->addSecret(textSecret("web", "B", "2"));
    const RawItem a = *store->rawItem(store->service("web"), "A");
    // Both A and B exist, so the refusal can only come from the two items lying in different
    // places, not from one of them being absent.
    RawItem otherAccount = a;
    otherAccount.account = "B";
    testsupport::expectRefused(
        *store, [&] { safe.addToRecentlyDeleted(a, otherAccount); }, StoreError::invalidName("B"));
    // The same item is passed twice, so the places do match. It is refused because its service is
    // not that of a project.
    RawItem key{store->backupKeyService(), "key", std::nullopt, toBytes("k"), std::nullopt};
    testsupport::expectRefused(
        *store, [&] { safe.addToRecentlyDeleted(key, key); }, StoreError::invalidName("key"));

    // Service and account are equal and the value alone differs, which is the permitted case: the
    // store gets "from backup" and the entry keeps "1".
    RawItem replacement = a;
    replacement.value = toBytes("from backup");
    TrashEntry entry = safe.addToRecentlyDeleted(a, replacement);
    EXPECT_EQ(valueOf("web", "A"), "from backup");
    EXPECT_EQ(toString(safe.storedValue(entry)), "1");
}

TEST_P(SafeStoreContract, ABatchWhoseProjectHasOtherSettingsNowReportsThemAsAConflict) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    store->createProject("web");
    // Position 99 stands against the kept position 7. The secrets have no such conflict, so all
    // three go back and the settings alone are reported.
    store->setProjectMetadata(ProjectMetadata{99.0, std::nullopt}, "web");

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    EXPECT_EQ(restored.restored.size(), 3u);
    ASSERT_EQ(restored.failed.size(), 1u);
    // The failure carries the error itself beside its sentence, so a caller can recognise the
    // conflict without comparing text.
    EXPECT_EQ(restored.failed[0],
              (BatchRestore::Failure{"web", TrashError::projectSettingsDiffer("web").message(),
                                     TrashError::projectSettingsDiffer("web")}));
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{99.0, std::nullopt}));
    // The project entry stays, so the kept settings can still be put back with restoreReplacing.
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
}

TEST_P(SafeStoreContract, ASecretOfAProjectDeletedWithoutItsEntryGetsAFreshProject) {
    TrashRecord record = secretRecord("gone", "A");
    // The record names a batch that has no project entry. With no kept settings to be found, the
    // project is made with default ones.
    record.batch = "BATCH";
    TrashEntry entry = addTrashRecord("00000000-0000-4000-8000-000000000001", record, "v");
    safe.restore(entry);
    EXPECT_EQ(store->projectMetadata("gone"), ProjectMetadata{});
    EXPECT_EQ(valueOf("gone", "A"), "v");
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

TEST_P(SafeStoreContract, ACopyThatCannotBeReadBackIsRemovedAndTheReadErrorReported) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // Every read of a single trash item fails, so the copy is written but cannot be checked. The
    // delete has to take the copy away again and pass on this very error instead of its own about
    // an unverified copy.
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>&) {
        if (service == store->trashService())
            throw StoreError::unavailable("test");
    };
    testsupport::expectRefused(
        *store, [&] { safe.deleteSecret("web", "A"); }, StoreError::unavailable("test"));
}

TEST_P(SafeStoreContract, AFailedChangeAfterAnotherWriterKeepsTheCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // The other writer's value arrives and then the deletion fails. From here on "1" exists in the
    // copy alone, so the usual clearing up after a failed change would lose it.
    intercepting->beforeDeleteSecret = [&](const std::string&, const std::string&) {
        store->saveSecret(textSecret("web", "A", "from elsewhere"));
        throw StoreError::unavailable("test");
    };
    EXPECT_THROW(safe.deleteSecret("web", "A"), StoreError);
    EXPECT_EQ(valueOf("web", "A"), "from elsewhere");
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(toString(safe.storedValue(listed[0])), "1");
}

// ---- What a restore leaves behind when it cannot finish

TEST_P(SafeStoreContract, ARestoreThatDoesNotReadBackEqualKeepsItsEntry) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    TrashEntry entry = safe.deleteSecret("web", "A");
    // Set after the deletion, so that it meets the restore alone. It changes a found item and
    // leaves an absent one absent, so the name still reads as free before the restore writes to
    // it.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == "A")
            found->value = toBytes("not what was written");
    };
    try {
        safe.restore(entry);
        ADD_FAILURE() << "the restore reported success";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::restoreNotVerified("A", "web"));
    }
    // What was written stays as written, and the copy stays for the user to compare.
    EXPECT_EQ(valueOf("web", "A"), "1");
    // The whole entry is compared, so a failed restore may not rewrite it either.
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{entry});
}

TEST_P(SafeStoreContract, ARestoredSecretWhoseEntryCannotBeRemovedSaysSo) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    TrashEntry entry = safe.deleteSecret("web", "A");
    // Writing and reading back the secret still work and only the trash refuses to delete, so the
    // restore fails at its last step.
    intercepting->beforeDeleteRawItem = [&](const std::string& service, const std::string&) {
        if (service == store->trashService())
            throw StoreError::unavailable("test");
    };
    try {
        safe.restore(entry);
        ADD_FAILURE() << "the restore reported success";
    } catch (const TrashError& error) {
        // A separate error tells the user that the secret is back, so that a leftover entry is not
        // taken for a failed restore.
        EXPECT_EQ(error, TrashError::restoredButEntryKept("A", "web"));
    }
    EXPECT_EQ(valueOf("web", "A"), "1");
    EXPECT_EQ(safe.recentlyDeleted(), std::vector<TrashEntry>{entry});
}

TEST_P(SafeStoreContract, ABatchReportsAnEntryItCouldNotRemoveAndKeepsTheProjectEntry) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    // The trash stores an entry under its id as the account, so the hook below needs the id to
    // pick out B's entry.
    std::string idOfB;
    for (const auto& e : safe.recentlyDeleted())
        if (e.name == "B")
            idOfB = e.id;
    intercepting->beforeDeleteRawItem = [&](const std::string&, const std::string& account) {
        if (account == idOfB)
            throw StoreError::unavailable("test");
    };
    BatchRestore restored = safe.restoreBatch(deletion.batch);
    std::vector<std::string> names = restored.restored;
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("A", "C"));
    EXPECT_THAT(restored.taken, IsEmpty());
    // B's value is back, yet it is listed as failed and not as restored. This failure has the
    // sentence but no error object, unlike a settings conflict.
    const std::vector<BatchRestore::Failure> failed{
        {"B", TrashError::restoredButEntryKept("B", "web").message(), std::nullopt}};
    EXPECT_EQ(restored.failed, failed);
    EXPECT_EQ(valueOf("web", "B"), "bravo");
    auto listed = safe.recentlyDeleted();
    // B's entry could not be removed, and the project entry stays because an entry of its batch is
    // left.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_THAT(
        (std::vector<TrashEntry::Kind>{listed[0].kind, listed[1].kind}),
        ::testing::UnorderedElementsAre(TrashEntry::Kind::secret, TrashEntry::Kind::project));
}

TEST_P(SafeStoreContract, ABatchWhoseSettingsDoNotReadBackKeepsTheProjectEntry) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    // The settings are written with position 7 but read back with position 1. The secrets read
    // back correctly and are still reported as restored.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == marker)
            found->generic = toBytes(encodeProjectMetadata(ProjectMetadata{1.0, std::nullopt}));
    };
    BatchRestore restored = safe.restoreBatch(deletion.batch);
    EXPECT_EQ(restored.restored.size(), 3u);
    const std::vector<BatchRestore::Failure> failed{
        {"web", TrashError::projectRecordNotVerified("web").message(),
         TrashError::projectRecordNotVerified("web")}};
    EXPECT_EQ(restored.failed, failed);
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
}

TEST_P(SafeStoreContract, ASettingsEntryWhoseSettingsDoNotReadBackIsKept) {
    makeWebProject();
    safe.deleteProject("web");
    std::optional<TrashEntry> projectEntry;
    for (const auto& e : safe.recentlyDeleted())
        if (e.kind == TrashEntry::Kind::project)
            projectEntry = e;
    ASSERT_TRUE(projectEntry);
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == marker)
            found->generic = toBytes(encodeProjectMetadata(ProjectMetadata{1.0, std::nullopt}));
    };
    try {
        safe.restore(*projectEntry);
        ADD_FAILURE() << "the restore reported success";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::projectRecordNotVerified("web"));
    }
    intercepting->afterRawItem = nullptr;
    // The entries of the three secrets are listed as well, so the project entry is searched for by
    // kind and id instead of comparing the whole list.
    bool kept = false;
    for (const auto& e : safe.recentlyDeleted())
        kept = kept || (e.kind == TrashEntry::Kind::project && e.id == projectEntry->id);
    EXPECT_TRUE(kept);
}

TEST_P(SafeStoreContract, ASecretRestoredWhileItsProjectAppearsElsewhereJoinsThatProject) {
    makeWebProject();
    ProjectDeletion deletion = safe.deleteProject("web");
    // The id is needed in advance so that the hook can tell a read of the kept settings from reads
    // of other entries.
    std::string projectEntryId;
    for (const auto& e : safe.recentlyDeleted())
        if (e.kind == TrashEntry::Kind::project)
            projectEntryId = e.id;
    TrashEntry entryOfA;
    for (const auto& e : safe.recentlyDeleted())
        if (e.name == "A")
            entryOfA = e;
    // Another computer creates the project while the kept settings are being read.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>&) {
        // One listed project means that only "shared" exists. The test makes the hook create "web"
        // once, even if the entry is read again.
        if (service == store->trashService() && account == projectEntryId &&
            store->listProjects().size() == 1)
            store->createProject("web");
    };
    safe.restore(entryOfA);
    EXPECT_EQ(valueOf("web", "A"), "alpha");
    // The default settings of the project made elsewhere win; the kept position 7 is not written
    // over them.
    EXPECT_EQ(store->projectMetadata("web"), ProjectMetadata{});
    (void)deletion;
}

// ---- Project deletion meeting other writers

TEST_P(SafeStoreContract, AProjectHoldingOnlyItsSettingsLeavesOneEntry) {
    store->createProject("web");
    store->setProjectMetadata(ProjectMetadata{3.0, std::nullopt}, "web");
    ProjectDeletion deletion = safe.deleteProject("web");
    // The batch id is not known in advance, so it is compared with itself while the other fields
    // are pinned. The settings leave an entry but do not count as an archived secret, hence 0.
    EXPECT_EQ(deletion, (ProjectDeletion{deletion.batch, 0, {}, {}, false}));
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].kind, TrashEntry::Kind::project);
    EXPECT_EQ(listed[0].name, "web");
    EXPECT_THAT(safe.storedValue(listed[0]), IsEmpty());

    BatchRestore restored = safe.restoreBatch(deletion.batch);
    // The result is empty although the settings did come back, because it lists secrets and
    // problems.
    EXPECT_EQ(restored, BatchRestore{});
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{3.0, std::nullopt}));
    EXPECT_THAT(safe.recentlyDeleted(), IsEmpty());
}

TEST_P(SafeStoreContract, ASecretDeletedElsewhereDuringAProjectDeletionCountsAsChanged) {
    makeWebProject();
    // At the first read that finds B, it is deleted in the store and reported as absent, as if
    // another computer had just removed it. Later reads find nothing and pass through.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (service == store->service("web") && account == "B" && found) {
            store->deleteSecret("web", "B");
            found.reset();
        }
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 2);
    EXPECT_THAT(deletion.keptChanged, ElementsAre("B"));
    EXPECT_THAT(deletion.keptArrived, IsEmpty());
    EXPECT_FALSE(deletion.projectKept);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
    // Copies of A, B and C and the settings make four, although archived is 2: B's copy stays,
    // since its value is no longer anywhere else.
    EXPECT_EQ(safe.recentlyDeleted().size(), 4u);
}

TEST_P(SafeStoreContract, SettingsChangedElsewhereDuringAProjectDeletionKeepTheProject) {
    makeWebProject();
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (service == store->service("web") && account == marker && found) {
            store->setProjectMetadata(ProjectMetadata{8.0, std::nullopt}, "web");
            // The item is read again after the change, so the deletion sees position 8 where it
            // copied position 7 and must leave the settings alone.
            found = store->rawItem(service, account);
        }
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    // The secrets are deleted all the same, which leaves an empty project with the other
    // computer's settings.
    EXPECT_EQ(deletion.archived, 3);
    EXPECT_TRUE(deletion.projectKept);
    EXPECT_EQ(store->projectMetadata("web"), (ProjectMetadata{8.0, std::nullopt}));
    EXPECT_THAT(store->listSecrets("web"), IsEmpty());
}

TEST_P(SafeStoreContract, SettingsGoneJustBeforeTheirDeletionCountAsDeleted) {
    makeWebProject();
    // The settings vanish after the last check and before the deletion itself, which then finds
    // nothing to delete. The wanted result is reached, so this is neither an error nor a kept
    // project.
    intercepting->beforeDeleteRawItem = [&](const std::string& service,
                                            const std::string& account) {
        if (service == store->service("web") && account == marker)
            store->deleteRawItem(service, account);
    };
    ProjectDeletion deletion = safe.deleteProject("web");
    EXPECT_EQ(deletion.archived, 3);
    EXPECT_FALSE(deletion.projectKept);
    EXPECT_THAT(store->listProjects(), ElementsAre("shared"));
}

// ---- More of what the copy rules promise

TEST_P(SafeStoreContract, ASecretWithoutDetailsCountsAsTextAndIsDeletedWithItsCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // As an item written without a generic attribute would read, whatever the store.
    intercepting->afterRawItem = [&](const std::string& service, const std::string& account,
                                     std::optional<RawItem>& found) {
        if (found && service == store->service("web") && account == "A")
            found->generic.reset();
    };
    TrashEntry entry = safe.deleteSecret("web", "A");
    EXPECT_FALSE(store->secret("web", "A"));
    ASSERT_TRUE(entry.original);
    // The record keeps the absence of details as it was read and does not fill in defaults.
    EXPECT_FALSE(entry.original->generic);
    EXPECT_EQ(toString(safe.storedValue(entry)), "1");
}

TEST_P(SafeStoreContract, ACopyThatIsGoneWhenReadBackIsNotVerified) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "1"));
    // Here the read succeeds and finds nothing, so there is no store error to pass on and the copy
    // counts as not verified.
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>& found) {
        if (service == store->trashService())
            found.reset();
    };
    expectTrashRefusal(
        *store, [&] { safe.deleteSecret("web", "A"); }, TrashError::notVerified("A"));
    // Overwriting a value depends on a verified copy just as deleting does, so the save is refused
    // and "1" stays.
    expectTrashRefusal(
        *store, [&] { safe.saveSecret(textSecret("web", "A", "2")); },
        TrashError::notVerified("A"));
}

TEST_P(SafeStoreContract, AProjectWithUnreadableDetailsIsRefusedBeforeAnythingIsWritten) {
    makeWebProject();
    // Changes the reading of the whole project and not of single items. One secret with unknown
    // details is enough to refuse the deletion, though A and C are readable.
    intercepting->afterRawItems = [&](const std::string& service, std::vector<RawItem>& found) {
        if (service != store->service("web"))
            return;
        for (auto& item : found)
            if (item.account == "B")
                item.generic = toBytes(R"({"kind":"hologram"})");
    };
    testsupport::expectRefused(
        *store, [&] { safe.deleteProject("web"); }, StoreError::unreadableMetadata("B"));
}

TEST_P(SafeStoreContract, AnUnreadableItemGoesToRecentlyDeletedWithAVerifiedCopy) {
    store->createProject("web");
    store->addSecret(textSecret("web", "A", "alpha"));
    // Three unreadable items sit beside the readable A: one with an empty account, and the
    // settings and a secret of a project with an upper-case name.
    store->addRawItem({store->service("web"), "", std::nullopt, toBytes("blank"), {}});
    store->addRawItem({store->service("UPPER"), marker, std::nullopt, {}, toBytes("{}")});
    store->addRawItem({store->service("UPPER"), "TOKEN", std::nullopt, toBytes("upper"), {}});

    for (const auto& item : store->unreadableItems()) {
        SCOPED_TRACE(item.attributes.service + " " + item.attributes.account);
        // Read before the removal, since afterwards the copy is all there is to compare with.
        auto kept = store->unreadableItem(item);
        ASSERT_TRUE(kept);
        TrashEntry entry = safe.removeUnreadable(item);
        EXPECT_FALSE(store->unreadableItem(item));
        // Looks at the trash item itself under the entry's id, so the comparison does not rest on
        // what safe says about its own copy.
        auto copy = store->rawItem(store->trashService(), entry.id);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->value, kept->value);
        ASSERT_TRUE(entry.original);
        EXPECT_EQ(entry.original->service, item.attributes.service);
        EXPECT_EQ(entry.original->account, item.attributes.account);
    }
    EXPECT_THAT(store->unreadableItems(), IsEmpty());
    EXPECT_EQ(valueOf("web", "A"), "alpha");
    // None of them names a place it could go back to.
    auto listed = safe.recentlyDeleted();
    ASSERT_EQ(listed.size(), 3u);
    for (const auto& entry : listed)
        EXPECT_FALSE(entry.isReadable) << entry.id;
}

TEST_P(SafeStoreContract, AnUnreadableItemThatChangedMeanwhileStaysWithItsCopy) {
    store->createProject("web");
    store->addRawItem({store->service("web"), "", std::nullopt, toBytes("blank"), {}});
    const UnreadableItem item = store->unreadableItems().at(0);
    int reads = 0;
    intercepting->afterRawItem = [&](const std::string& service, const std::string&,
                                     std::optional<RawItem>& found) {
        // The first read of the trash comes when the copy with "blank" is already written.
        // Changing the item then puts the change between copy and removal, and the counter keeps
        // it to one time.
        if (service == store->trashService() && ++reads == 1)
            store->updateRawItem({item.attributes.service, "", std::nullopt, toBytes("newer"), {}});
        (void)found;
    };
    try {
        safe.removeUnreadable(item);
        ADD_FAILURE() << "removed an item that changed";
    } catch (const TrashError& error) {
        EXPECT_EQ(error, TrashError::changedMeanwhile("This item"));
    }
    EXPECT_EQ(toString(store->unreadableItem(item)->value), "newer");
    // Both values survive: "newer" stays in place and the copy still holds "blank".
    auto trash = store->rawItems(store->trashService());
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(toString(trash.front().value), "blank");
}

} // namespace
