/*
 * Checks the sentence backupWarning builds from a set of facts, or that it stays silent. Each
 * table entry starts from the same quiet facts, changes a few and names the exact text expected.
 * Together the entries fix the order of precedence: being off silences the rest, a lasting failure
 * is reported at once, a key changed elsewhere comes next, and a change left waiting for over a
 * day comes last.
 */
#include "app/backups/BackupWarning.h"

#include <gtest/gtest.h>

namespace orrindel {
namespace {

constexpr double hour = 3600;
// Whole seconds keep the subtraction in ago exact, which the case at exactly one day depends on:
// 1,000,000 - 86,400 = 913,600.
constexpr double now = 1'000'000;

Date ago(double seconds) {
    return Date{now - seconds};
}

// The baseline for the cases: backups are on and the time is fixed, with the other facts left at
// their defaults.
BackupWarningFacts on() {
    BackupWarningFacts facts;
    facts.isOn = true;
    facts.now = Date{now};
    return facts;
}

const std::string changedNotice = "Your backup password was changed on another computer. Enter "
                                  "it here to keep verifying and restoring.";

struct WarningCase {
    const char* name;
    BackupWarningFacts facts;
    // nullopt means that no warning is shown.
    std::optional<std::string> expected;
};

std::vector<WarningCase> cases() {
    std::vector<WarningCase> out;
    // Builds fresh facts for each case, so a change made for one can't leak into the next. The
    // change parameter is auto because each lambda has its own type.
    auto add = [&out](const char* name, auto change, std::optional<std::string> expected) {
        BackupWarningFacts facts = on();
        change(facts);
        out.push_back({name, facts, std::move(expected)});
    };
    add(
        "off whatever the rest says",
        [](auto& f) {
            f.isOn = false;
            f.isPending = true;
            f.pendingSince = ago(100 * hour);
            f.lastError = "The last backup didn't work.";
            f.lastErrorLasting = true;
        },
        std::nullopt);
    add(
        "nothing to report", [](auto&) {}, std::nullopt);
    // Pending since 910,000, which is 90,000 seconds ago and past the limit of 86,400. With no
    // error and no run, the sentence gives the waiting changes as its reason.
    add(
        "pending for 25 hours",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(25 * hour);
        },
        "Backups haven't worked for a day: changes made since then are still waiting to be "
        "backed up.");
    add(
        "pending for 25 hours while the first run runs",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(25 * hour);
            // A running backup doesn't hide the warning but changes its reason; without
            // lastBackupAt, that reason says none has finished yet.
            f.busy = true;
        },
        "Backups haven't worked for a day: none has finished yet and one is running now.");
    add(
        "pending for 25 hours while a later run runs",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(25 * hour);
            f.lastBackupAt = ago(30 * hour);
            f.busy = true;
        },
        "Backups haven't worked for a day: the last one finished over a day ago and one is "
        "running now.");
    add(
        "pending for 25 hours with an error that passes",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(25 * hour);
            // The trailing stops are cut before the sentence adds its own, so "keyring..." ends as
            // "keyring.".
            f.lastError = "Orrindel couldn't read everything in the keyring...";
        },
        "Backups haven't worked for a day: Orrindel couldn't read everything in the keyring.");
    add(
        "pending for 25 hours but backed up two hours ago",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(25 * hour);
            // An old pendingSince isn't enough: a backup finished within the last day keeps the
            // warning away.
            f.lastBackupAt = ago(2 * hour);
        },
        std::nullopt);
    // The limit itself is still quiet; only more than 24 hours counts as a day without backups.
    add(
        "pending exactly one day",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(24 * hour);
        },
        std::nullopt);
    add(
        "lasting failure",
        [](auto& f) {
            f.isPending = true;
            // One minute is far below the one-day limit, so the lasting error alone brings up this
            // warning.
            f.pendingSince = ago(60);
            f.lastError = "The last backup didn't work.";
            f.lastErrorLasting = true;
        },
        "Backups aren't working: The last backup didn't work.");
    // pendingSince stays unset, as a lasting failure doesn't need it. Both problems are told here,
    // the failure first and the notice after it.
    add(
        "lasting failure and a key changed elsewhere",
        [](auto& f) {
            f.isPending = true;
            f.lastError = "The last backup didn't work.";
            f.lastErrorLasting = true;
            f.keyChangedNotice = changedNotice;
        },
        "Backups aren't working: The last backup didn't work. " + changedNotice);
    // Here the notice stands alone: the 30 hours of waiting would give a warning by themselves but
    // aren't mentioned.
    add(
        "key changed elsewhere outranks a stale change",
        [](auto& f) {
            f.isPending = true;
            f.pendingSince = ago(30 * hour);
            f.keyChangedNotice = changedNotice;
        },
        changedNotice);
    // Without a pending change, an error that isn't lasting gives no warning.
    add(
        "an error with nothing pending",
        [](auto& f) { f.lastError = "The last backup didn't work."; }, std::nullopt);
    return out;
}

TEST(BackupWarning, Sentences) {
    for (const auto& c : cases())
        EXPECT_EQ(backupWarning(c.facts), c.expected) << c.name;
}

// Cutting the trailing stops from "..." leaves an empty reason, and the sentence still adds its
// own stop.
TEST(BackupWarning, ErrorMadeOfStopsOnlyLeavesTheEmptyReason) {
    BackupWarningFacts facts = on();
    facts.isPending = true;
    facts.lastError = "...";
    facts.lastErrorLasting = true;
    EXPECT_EQ(backupWarning(facts), "Backups aren't working: .");
}

} // namespace
} // namespace orrindel
