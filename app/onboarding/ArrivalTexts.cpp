/*
 * Words counts for display: exactly 1 takes the singular and any other number, 0 included, the
 * plural. Both phrases share one helper, so secrets read alike.
 */
#include "app/onboarding/ArrivalTexts.h"

namespace orrindel {

namespace {
std::string counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
} // namespace

std::string countsPhrase(const ArrivalSummary& summary) {
    return counted(static_cast<long long>(summary.projects.size()), "project", "projects") + ", " +
           secretCountText(summary.secretCount);
}

std::string secretCountText(int count) {
    return counted(count, "secret", "secrets");
}

} // namespace orrindel
