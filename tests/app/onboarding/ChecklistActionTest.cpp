/*
 * Checks which action the checklist offers for a setup step, as a table run through
 * checklistActionFor. Each row changes a default OnboardingProgress just where it matters and
 * names the expected action, or nullopt when the step offers none. The progress and the step are
 * the whole input, so the rows need no model or store.
 */
#include "app/onboarding/ChecklistAction.h"

#include <gtest/gtest.h>

#include <functional>

namespace orrindel {
namespace {

using A = ChecklistAction;
using S = OnboardingStep;
using K = BackupKeyState;

TEST(ChecklistAction, OfferedForEachStep) {
    struct Case {
        const char* what;
        S step;
        std::function<void(OnboardingProgress&)> change;
        std::optional<A> action;
    };
    const Case cases[] = {
        {"link missing", S::kelto, [](auto&) {}, A::install},
        {"link needs repair", S::kelto, [](auto& p) { p.kelto = CommandLinkStatus::needsRepair; },
         A::install},
        {"link location occupied", S::kelto, [](auto& p) { p.kelto = CommandLinkStatus::occupied; },
         std::nullopt},

        {"no agent found", S::agents, [](auto&) {}, A::copySetupPrompt},
        {"an agent found", S::agents,
         [](auto& p) {
             p.agents = {
                 {"Codex", "/home/u/.codex/AGENTS.md", {AgentInstructionStatus::Missing{}}}};
         },
         A::addToAgents},

        {"no secrets", S::secrets, [](auto&) {}, A::addSecret},

        {"waiting", S::waitForSecrets, [](auto& p) { p.awaitingSync = true; }, A::checkNow},
        {"not waiting", S::waitForSecrets, [](auto&) {}, std::nullopt},

        {"no key", S::backups, [](auto&) {}, A::turnOnBackups},
        {"no key, waiting", S::backups, [](auto& p) { p.awaitingSync = true; }, std::nullopt},
        {"no key, additional computer done waiting", S::backups,
         [](auto& p) { p.setupKind = SetupKind::additionalComputer; }, A::turnOnBackups},
        {"unconfirmed on an additional computer", S::backups,
         [](auto& p) {
             // An unconfirmed key on an additional computer asks for the password even during the
             // wait, whereas turning on backups is held back until the wait is over.
             p.keyState = K::unconfirmed;
             p.setupKind = SetupKind::additionalComputer;
             p.awaitingSync = true;
         },
         A::enterBackupPassword},
        {"unconfirmed on a first computer", S::backups,
         [](auto& p) {
             p.keyState = K::unconfirmed;
             p.setupKind = SetupKind::firstComputer;
         },
         A::openBackupSettings},
        {"unconfirmed before a choice", S::backups, [](auto& p) { p.keyState = K::unconfirmed; },
         A::openBackupSettings},
        {"unreadable on an additional computer", S::backups,
         [](auto& p) {
             // Only an unconfirmed key leads to the password on an additional computer. An
             // unreadable one goes to the settings.
             p.keyState = K::unreadable;
             p.setupKind = SetupKind::additionalComputer;
         },
         A::openBackupSettings},
        {"not read yet", S::backups, [](auto& p) { p.keyState = K::reading; }, std::nullopt},
        {"confirmed with a warning", S::backups,
         [](auto& p) {
             p.keyState = K::confirmed;
             p.backupProblem = "The last backup failed.";
         },
         A::openBackupSettings},
    };
    for (const auto& c : cases) {
        // Every row gets a fresh progress, so nothing leaks from the row before. Rows with an
        // empty change test the defaults: no link, no agents, no secrets, no key and no wait.
        OnboardingProgress p;
        c.change(p);
        EXPECT_EQ(checklistActionFor(p, c.step), c.action) << c.what;
    }
}

} // namespace
} // namespace orrindel
