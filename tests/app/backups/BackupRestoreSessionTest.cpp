// One restore from a backup file through the real controller and the model, on the in-memory
// store: what opens, what is selected and selectable, how outcome lines read, what a failure
// keeps, and what a reset empties.

#include "app/backups/BackupRestoreSession.h"
#include "app/onboarding/OnboardingModel.h"
#include "tests/app/backups/BackupModelFixture.h"

namespace orrindel::testing {
namespace {

using Status = BackupComparison::Status;

class BackupRestoreSessionTest : public BackupModelFixture {
  protected:
    // Returns once a comparison or an error is there, or fails after two minutes. A repeated open
    // relies on the session dropping its earlier error straight away, as the wait would otherwise
    // end on the old one. A failed assertion here leaves only this helper, so callers must still
    // check the comparison before using it.
    void open() {
        session.open(*controller, *model);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session.comparison().has_value() || session.error().has_value(); },
            120'000));
    }
    // The items of the opened comparison by name (settings records by "project q").
    std::map<std::string, BackupComparison::Item> items() const {
        // Needs an opened comparison, since it is read without a check. Entries from Recently
        // Deleted get the prefix "trash ", so a secret and its deleted copy with the same name
        // don't overwrite each other in the map. Markers are keyed by their project instead of
        // their item name.
        std::map<std::string, BackupComparison::Item> byName;
        for (const auto* list :
             {&session.comparison()->secrets, &session.comparison()->trashEntries})
            for (const auto& item : *list)
                byName[(list == &session.comparison()->trashEntries ? "trash " : "") +
                       (item.isMarker ? "project " + item.project : item.name)] = item;
        return byName;
    }

    BackupRestoreSession session;
};

TEST_F(BackupRestoreSessionTest, OpeningSelectsWhatIsMissingAndOnlyLetsChangedSecretsBeTicked) {
    modelWithBackups();
    const auto file = restoreScenario(memory);
    session.setFile(file);
    session.setPassword(password);
    open();
    ASSERT_TRUE(session.comparison()) << session.error().value_or("");
    // A successful open empties the password, so it is not kept in the session longer than it is
    // needed.
    EXPECT_EQ(session.password(), "");
    auto all = items();
    const std::map<std::string, Status> expected = {
        {"S1", Status::missingHere},           {"S2", Status::sameAsNow},
        {"S3", Status::differentFromNow},      {"project q", Status::missingHere},
        {"project p", Status::sameAsNow},      {"trash T1", Status::missingHere},
        {"trash T2", Status::differentFromNow}};
    for (const auto& [name, status] : expected) {
        // Asserted first because looking up a missing name with all[name] would quietly insert a
        // blank item, and the status check would then compare against that.
        ASSERT_TRUE(all.count(name)) << name;
        EXPECT_EQ(all[name].status, status) << name;
    }
    // Only the three items that are missing here start out ticked. S3 differs from the backup and
    // is left for the user to choose, since restoring it would overwrite a present value.
    EXPECT_EQ(session.selection(),
              (std::set<std::string>{all["S1"].id, all["project q"].id, all["trash T1"].id}));
    // S3 may be ticked although it is not preselected. The changed trash entry T2 may not, and
    // neither may S2 and project p, which are the same as now.
    std::set<std::string> selectable;
    for (const auto& [name, item] : all)
        if (session.isSelectable(item))
            selectable.insert(name);
    EXPECT_EQ(selectable, (std::set<std::string>{"S1", "S3", "project q", "trash T1"}));

    // Ticking what can't be ticked changes nothing; ticking a changed secret adds it.
    session.setSelected(all["S2"], true);
    session.setSelected(all["trash T2"], true);
    session.setSelected(all["S3"], true);
    // Three preselected items plus S3 make four; the calls for S2 and T2 were ignored.
    EXPECT_EQ(session.selection().size(), 4u);
    EXPECT_TRUE(session.selection().count(all["S3"].id));

    EXPECT_EQ(session.label(all["project q"].id), "project q");
    EXPECT_EQ(session.label(all["S1"].id), "p / S1");
    EXPECT_EQ(session.label(all["trash T1"].id), "Recently Deleted: p / T1");
    // An id that is not in the comparison is returned unchanged as its own label.
    EXPECT_EQ(session.label("nowhere/x"), "nowhere/x");
}

TEST_F(BackupRestoreSessionTest, RestoringPutsBackExactlyTheSelection) {
    modelWithBackups();
    session.setFile(restoreScenario(memory));
    session.setPassword(password);
    open();
    ASSERT_TRUE(session.comparison());
    auto all = items();
    // Unticks a preselected item, so the test can tell a restore of the selection from a restore
    // of everything missing.
    session.setSelected(all["project q"], false);
    session.restore(*model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.outcome().has_value(); }, 120'000))
        << session.error().value_or("");
    EXPECT_FALSE(session.error());
    std::set<std::string> restored(session.outcome()->restored.begin(),
                                   session.outcome()->restored.end());
    EXPECT_EQ(restored, (std::set<std::string>{all["S1"].id, all["trash T1"].id}));
    EXPECT_EQ(toString(memory->secret("p", "S1")->value), "value of S1");
    // S3 was never ticked, so the value on this computer stays as it was.
    EXPECT_EQ(toString(memory->secret("p", "S3")->value), "changed here");
    // The marker of project q was unticked, so the restore must not create it.
    EXPECT_FALSE(memory->rawItem(memory->service("q"), "__project__"));
}

TEST_F(BackupRestoreSessionTest, AFailedOpenKeepsTheFileAndThePasswordAndResetEmptiesAll) {
    modelWithBackups();
    const auto file = restoreScenario(memory);
    session.setFile(file);
    session.setPassword("not the password");
    open();
    // The error and the untouched file and password let the user correct a typing mistake without
    // choosing the file again. The second attempt below sets just the password.
    EXPECT_EQ(session.error(), "That password doesn't open this backup.");
    EXPECT_EQ(session.file(), file);
    EXPECT_EQ(session.password(), "not the password");
    EXPECT_FALSE(session.comparison());

    session.setPassword(password);
    open();
    ASSERT_TRUE(session.comparison());
    EXPECT_FALSE(session.error());

    session.reset();
    EXPECT_FALSE(session.file());
    EXPECT_EQ(session.password(), "");
    EXPECT_FALSE(session.snapshot());
    EXPECT_FALSE(session.comparison());
    EXPECT_TRUE(session.selection().empty());
    EXPECT_FALSE(session.outcome());
}

TEST_F(BackupRestoreSessionTest, RestoringWhilePausedKeepsTheSelectionAndSaysWhy) {
    modelWithBackups();
    session.setFile(restoreScenario(memory));
    session.setPassword(password);
    open();
    ASSERT_TRUE(session.comparison());
    const auto selection = session.selection();
    // Setup runs and has not been told which kind of computer this is.
    model->reload();
    // Puts the model into the paused state, which the assertion after it confirms; without the
    // pause the restore would go ahead and the rest would test nothing.
    model->onboardingArea().setOnboardingState(OnboardingState::inProgress);
    ASSERT_TRUE(model->onboardingArea().restoresArePaused());
    session.restore(*model);
    // Checked without waiting: the refusal is set before restore() returns, and no background work
    // is started.
    ASSERT_TRUE(session.error());
    EXPECT_NE(session.error()->find("Changes are paused until you confirm"), std::string::npos);
    EXPECT_EQ(session.selection(), selection);
    EXPECT_FALSE(session.outcome());
    // S1 is still missing, so nothing was written before the refusal.
    EXPECT_FALSE(memory->secret("p", "S1"));
}

TEST_F(BackupRestoreSessionTest, TheOutcomeTellsASecretFromItsCopyInRecentlyDeleted) {
    modelWithBackups();
    SafeStore safe{memory, [] { return Date::now(); }};
    memory->createProject("payments-api");
    memory->addSecret({"payments-api", "DATABASE_URL", toBytes("postgres://old"), {}});
    // Saving a new value keeps the old one in Recently Deleted under the same name.
    ASSERT_TRUE(safe.saveSecret({"payments-api", "DATABASE_URL", toBytes("postgres://new"), {}}));
    // The backup now holds the new value as a secret and the old one as an entry in Recently
    // Deleted, both called DATABASE_URL.
    turnOn();
    ASSERT_EQ(backupFiles().size(), 1u);
    // Removes the secret and then the deleted copies, so that both count as missing and are
    // preselected. The raw delete goes past SafeStore, which keeps old values when saving.
    memory->deleteRawItem(memory->service("payments-api"), "DATABASE_URL");
    for (const TrashEntry& entry : safe.recentlyDeleted())
        safe.deleteNow(entry);
    model->reload();

    session.setFile(backupFiles().front());
    session.setPassword(password);
    open();
    ASSERT_TRUE(session.comparison()) << session.error().value_or("");
    ASSERT_EQ(session.comparison()->trashEntries.size(), 1u);
    const std::string secretID = items()["DATABASE_URL"].id;
    const std::string entryID = session.comparison()->trashEntries.front().id;
    session.restore(*model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.outcome().has_value(); }, 120'000))
        << session.error().value_or("");
    const auto& restored = session.outcome()->restored;
    // Both ids must come back as restored. A result keyed by project and name alone could not tell
    // the two apart.
    ASSERT_EQ(std::set<std::string>(restored.begin(), restored.end()),
              (std::set<std::string>{secretID, entryID}));

    EXPECT_EQ(session.label(secretID), "payments-api / DATABASE_URL");
    EXPECT_EQ(session.label(entryID), "Recently Deleted: payments-api / DATABASE_URL");
    EXPECT_EQ(toString(memory->secret("payments-api", "DATABASE_URL")->value), "postgres://new");
}

TEST(BackupRestoreSessionDefaults, SecretsFirstThenRecentlyDeletedOnlyMissingOnes) {
    using Item = BackupComparison::Item;
    // One item for each status, so only a/1 qualifies. The changed a/3 is left out because
    // restoring it would replace a value that exists here.
    const std::vector<Item> secrets = {{"a/1", "a", "1", Status::missingHere, false},
                                       {"a/2", "a", "2", Status::sameAsNow, false},
                                       {"a/3", "a", "3", Status::differentFromNow, false}};
    const std::vector<Item> trash = {{"t/1", "a", "x", Status::missingHere, false},
                                     {"t/2", "a", "y", Status::differentFromNow, false}};
    EXPECT_EQ(BackupRestoreSession::defaultSelection(secrets, trash),
              (std::set<std::string>{"a/1", "t/1"}));
    EXPECT_TRUE(BackupRestoreSession::defaultSelection({}, {}).empty());
}

} // namespace
} // namespace orrindel::testing
