#include "app/transfer/ExportTexts.h"

#include "core/files/EnvWriter.h"

namespace orrindel::ExportTexts {

namespace {

// Single quotes keep everything literal; a quote inside ends the quoting, adds an escaped
// quote and starts it again.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

std::string omissionReason(ExportOmission::Reason reason) {
    switch (reason) {
    case ExportOmission::Reason::fileSecret:
        return " (file secret)";
    case ExportOmission::Reason::unsafeValue:
        return " (can't be written safely)";
    case ExportOmission::Reason::dollarSign:
        return " (contains $, which Next.js and Vite would change)";
    }
    return {};
}

std::string keyCount(const ExportPlan& plan) {
    return EnvWriter::keyCountText(static_cast<long long>(plan.keys.size()));
}

std::string untrackCommand(const std::string& folder, const std::string& path) {
    return "git -C " + shellQuoted(folder) + " rm --cached -- " + shellQuoted(path);
}

} // namespace orrindel::ExportTexts
