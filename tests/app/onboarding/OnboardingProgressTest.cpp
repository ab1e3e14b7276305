/*
 * Checks how the onboarding state is turned into done steps, a list of open steps and a problem
 * text for the backups step. The state is a plain struct whose fields the tests set directly,
 * starting either from a finished first computer or from the defaults. A step's own condition is
 * tested apart from the setup kind, which then decides which open steps are listed and how a key
 * problem is worded.
 */
#include "app/onboarding/OnboardingProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orrindel {
namespace {

using S = OnboardingStep;
using Status = AgentInstructionStatus;

// Name and path are the same for each agent made here, so rows with several agents differ in
// status alone.
OnboardingAgent agent(Status status) {
    return {"Claude Code", "/home/u/.claude/CLAUDE.md", status};
}

// Everything done on a first computer.
OnboardingProgress allDone() {
    // The fields not set here keep their defaults: no sync awaited, no prompt copied and no backup
    // problem. The prompt is not needed because the one listed agent is current.
    OnboardingProgress p;
    p.kelto = CommandLinkStatus::installed;
    p.agents = {agent({Status::Current{}})};
    p.hasSecrets = true;
    p.backupsOn = true;
    p.keyState = BackupKeyState::confirmed;
    p.setupKind = SetupKind::firstComputer;
    return p;
}

const std::string warningText = "The last backup failed.";

TEST(OnboardingProgress, WhenEachStepIsOpen) {
    struct Case {
        const char* what;
        S step;
        // Makes the row's change to a finished state, so an open step can be put down to that
        // change.
        std::function<void(OnboardingProgress&)> change;
        bool open;
    };
    // One agent that is not current is enough to open the agents step: a current one plus an
    // outdated one leaves it open. A copied prompt closes the step only when no agents are listed.
    const Case cases[] = {
        {"installed", S::kelto, [](auto&) {}, false},
        {"needs repair", S::kelto, [](auto& p) { p.kelto = CommandLinkStatus::needsRepair; }, true},
        {"occupied", S::kelto, [](auto& p) { p.kelto = CommandLinkStatus::occupied; }, true},
        {"not installed", S::kelto, [](auto& p) { p.kelto = CommandLinkStatus::notInstalled; },
         true},

        {"every agent current", S::agents,
         [](auto& p) { p.agents.push_back(agent({Status::Current{}})); }, false},
        {"one agent outdated", S::agents,
         [](auto& p) { p.agents.push_back(agent({Status::Outdated{}})); }, true},
        {"one agent missing", S::agents,
         [](auto& p) { p.agents.push_back(agent({Status::Missing{}})); }, true},
        {"unreadable agent, prompt copied", S::agents,
         [](auto& p) {
             // Replaces the current agent instead of adding to it, and the copied prompt does not
             // make up for the unreadable file.
             p.agents = {agent({Status::Unreadable{"Permission denied"}})};
             p.promptCopied = true;
         },
         true},
        {"no agents, prompt not copied", S::agents, [](auto& p) { p.agents.clear(); }, true},
        {"no agents, prompt copied", S::agents,
         [](auto& p) {
             p.agents.clear();
             p.promptCopied = true;
         },
         false},

        {"has secrets", S::secrets, [](auto&) {}, false},
        {"no secrets", S::secrets, [](auto& p) { p.hasSecrets = false; }, true},

        {"not waiting", S::waitForSecrets, [](auto&) {}, false},
        {"waiting", S::waitForSecrets, [](auto& p) { p.awaitingSync = true; }, true},

        {"confirmed, no problems", S::backups, [](auto&) {}, false},
        {"confirmed, warning", S::backups, [](auto& p) { p.backupProblem = warningText; }, true},
        {"unconfirmed", S::backups, [](auto& p) { p.keyState = BackupKeyState::unconfirmed; },
         true},
        {"unreadable", S::backups, [](auto& p) { p.keyState = BackupKeyState::unreadable; }, true},
        {"absent", S::backups, [](auto& p) { p.keyState = BackupKeyState::absent; }, true},
    };
    for (const auto& c : cases) {
        // A fresh state for each row keeps one row's change from reaching the next.
        OnboardingProgress p = allDone();
        c.change(p);
        EXPECT_EQ(p.isDone(c.step), !c.open) << c.what;
    }
}

TEST(OnboardingProgress, OpenStepsFollowTheKindsList) {
    OnboardingProgress nothing;
    // With no kind set, the first computer's list applies, and the default state leaves all four
    // of its steps open.
    EXPECT_EQ(nothing.openSteps(), (std::vector<S>{S::kelto, S::agents, S::secrets, S::backups}));

    OnboardingProgress waiting;
    waiting.setupKind = SetupKind::additionalComputer;
    waiting.awaitingSync = true;
    EXPECT_EQ(waiting.openSteps(),
              (std::vector<S>{S::kelto, S::agents, S::waitForSecrets, S::backups}));
    // The secrets step is not the additional computer's, though it is not done.
    EXPECT_FALSE(waiting.isDone(S::secrets));

    OnboardingProgress done = allDone();
    EXPECT_TRUE(done.openSteps().empty());
    // Waiting is not a first computer's step, even while it would be open.
    done.awaitingSync = true;
    EXPECT_TRUE(done.openSteps().empty());
    done.setupKind = SetupKind::additionalComputer;
    // The same state now lists one step, because the new kind's list includes waitForSecrets and
    // its other three steps are done.
    EXPECT_EQ(done.openSteps(), (std::vector<S>{S::waitForSecrets}));
}

// The first rule that applies gives the text.
TEST(OnboardingProgress, BackupsStepProblem) {
    // Taken from the shared constant because this warning is handled by its text: it is never
    // shown as the problem itself. The messages below are spelled out, so a change of wording must
    // be made here too.
    const std::string changedElsewhere = keyChangedNoticeText;
    const std::string unreadableHere = "The backup key can't be read on this computer.";
    const std::string unreadableFromOther =
        "The backup key from your other computer can't be read here.";
    const std::string unconfirmedHere =
        "The backup password isn't confirmed on this computer. Open Settings to check backups.";
    using K = BackupKeyState;
    const std::optional<SetupKind> first = SetupKind::firstComputer;
    const std::optional<SetupKind> additional = SetupKind::additionalComputer;
    struct Case {
        K key;
        std::optional<SetupKind> kind;
        std::optional<std::string> warning;
        std::optional<std::string> problem;
    };
    // An absent key gives no text, even with a warning. Otherwise a warning other than the key
    // change notice is shown as it stands, ahead of any key state. After that the key state
    // decides: unreadable has a text for each kind, while unconfirmed has one only when the
    // computer is not an additional one. So an unconfirmed key with the change notice gives
    // unconfirmedHere on a first computer and nothing on an additional one.
    const Case cases[] = {
        {K::absent, first, warningText, std::nullopt},
        {K::absent, additional, std::nullopt, std::nullopt},
        {K::confirmed, first, warningText, warningText},
        {K::unreadable, additional, warningText, warningText},
        {K::unconfirmed, first, changedElsewhere, unconfirmedHere},
        {K::unconfirmed, additional, changedElsewhere, std::nullopt},
        {K::unreadable, first, std::nullopt, unreadableHere},
        {K::unreadable, std::nullopt, std::nullopt, unreadableHere},
        {K::unreadable, additional, std::nullopt, unreadableFromOther},
        {K::unconfirmed, first, std::nullopt, unconfirmedHere},
        {K::unconfirmed, std::nullopt, std::nullopt, unconfirmedHere},
        {K::unconfirmed, additional, std::nullopt, std::nullopt},
        {K::confirmed, first, std::nullopt, std::nullopt},
        {K::confirmed, additional, changedElsewhere, std::nullopt},
        // Before the keyring has answered, nothing is wrong yet.
        {K::reading, first, std::nullopt, std::nullopt},
        {K::reading, additional, std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        OnboardingProgress p;
        p.keyState = c.key;
        p.setupKind = c.kind;
        p.backupProblem = c.warning;
        // The index counts from 0, so "case 4" is the fifth row, the first one with
        // changedElsewhere.
        EXPECT_EQ(p.backupsStepProblem(), c.problem) << "case " << i;
    }
}

// Other tests here build on these defaults, so changing one can alter their results as well.
TEST(OnboardingProgress, StartsWithNothingKnown) {
    OnboardingProgress p;
    EXPECT_EQ(p.kelto, CommandLinkStatus::notInstalled);
    EXPECT_TRUE(p.agents.empty());
    EXPECT_FALSE(p.promptCopied || p.hasSecrets || p.backupsOn || p.awaitingSync);
    EXPECT_EQ(p.keyState, BackupKeyState::absent);
    // Both are optionals, so this checks that no value is set; even an empty problem text would
    // fail.
    EXPECT_FALSE(p.backupProblem || p.setupKind);
}

} // namespace
} // namespace orrindel
