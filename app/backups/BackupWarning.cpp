/*
 * Decides from one set of facts whether backups need attention, and words the answer.
 * backupProblem() picks a single problem by precedence, and backupWarning() turns it into the line
 * shown.
 */
#include "app/backups/BackupWarning.h"

#include "app/model/BackupKeyState.h"

#include <algorithm>

namespace orrindel {
namespace {

constexpr double day = 86'400;

// Error texts may end in a stop and the callers add their own, so "Disk full." still ends in just
// one.
std::string withoutTrailingStops(std::string text) {
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string staleReason(const BackupWarningFacts& facts) {
    // An error that gets here is not a lasting one, since backupProblem() reports those as failing
    // while changes are pending.
    if (facts.lastError)
        return *facts.lastError;
    if (facts.busy)
        return facts.lastBackupAt ? "the last one finished over a day ago and one is running now"
                                  : "none has finished yet and one is running now";
    return "changes made since then are still waiting to be backed up";
}

} // namespace

std::optional<BackupProblem> backupProblem(const BackupWarningFacts& facts) {
    if (!facts.isOn)
        return std::nullopt;
    // A lasting failure outranks a changed key; backupWarning() then appends the key notice to the
    // failure text, so neither is lost.
    if (facts.isPending && facts.lastError && facts.lastErrorLasting)
        return BackupProblem::failing;
    if (facts.keyChangedNotice)
        return BackupProblem::keyChangedElsewhere;
    if (facts.isPending && facts.pendingSince) {
        // The day counts from the later of the two times, and a missing backup counts as
        // infinitely old. With a backup at 10,000 and changes pending since 50,000, the warning
        // starts just after 136,400.
        const Date start = std::max(facts.lastBackupAt.value_or(Date{-1e300}), *facts.pendingSince);
        if (facts.now.sinceReferenceDate - start.sinceReferenceDate > day)
            return BackupProblem::stale;
    }
    return std::nullopt;
}

std::optional<std::string> backupWarning(const BackupWarningFacts& facts) {
    const auto problem = backupProblem(facts);
    if (!problem)
        return std::nullopt;
    switch (*problem) {
    case BackupProblem::keyChangedElsewhere:
        return std::string(keyChangedNoticeText);
    case BackupProblem::failing: {
        std::string text =
            "Backups aren't working: " + withoutTrailingStops(facts.lastError.value_or("")) + ".";
        if (facts.keyChangedNotice)
            text += " " + *facts.keyChangedNotice;
        return text;
    }
    case BackupProblem::stale:
        return "Backups haven't worked for a day: " + withoutTrailingStops(staleReason(facts)) +
               ".";
    }
    return std::nullopt;
}

} // namespace orrindel
