/*
 * Builds the short texts the export flows show: why a name was left out, how many keys a plan
 * holds, the git command that untracks a file, and a .gitignore rule. The functions share no
 * state.
 */
#include "app/transfer/ExportTexts.h"

#include "app/model/ShownText.h"
#include "core/files/EnvWriter.h"
#include "core/tool/ShellQuoting.h"

namespace orrindel::ExportTexts {

std::string omissionReason(ExportOmission::Reason reason) {
    switch (reason) {
    case ExportOmission::Reason::fileSecret:
        return " (file secret)";
    case ExportOmission::Reason::unsafeValue:
        return " (can't be written safely)";
    case ExportOmission::Reason::dollarSign:
        return " (contains $, which Next.js and Vite would change)";
    }
    // Reached only by a value outside the reasons above; the left-out name then stands without an
    // explanation.
    return {};
}

std::string keyCount(const ExportPlan& plan) {
    return EnvWriter::keyCountText(static_cast<long long>(plan.keys.size()));
}

std::string untrackCommand(const std::string& folder, const std::string& path) {
    return "git -C " + visiblyQuoted(folder) + " --literal-pathspecs rm --cached -- " +
           visiblyQuoted(path);
}

std::string shownRule(const std::string& rule) {
    return shownAsWritten(rule);
}

} // namespace orrindel::ExportTexts
