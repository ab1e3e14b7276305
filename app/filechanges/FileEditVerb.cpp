/*
 * Picks the verb for a result line by comparing a plan's old bytes with its new ones. The marker
 * test runs before the prefix test, so a block already present gives "updated" even if the new
 * bytes merely extend the file.
 */
#include "app/filechanges/FileEditVerb.h"

#include "core/files/Utf8Text.h"

#include <algorithm>
#include <string_view>

namespace orrindel {

namespace {
bool holdsLine(std::string_view text, std::string_view line) {
    for (std::size_t at = text.find(line); at != std::string_view::npos;
         at = text.find(line, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const std::size_t after = at + line.size();
        // A carriage return also ends a line, so files with CRLF endings match.
        const bool ends = after == text.size() || text[after] == '\n' || text[after] == '\r';
        if (starts && ends)
            return true;
    }
    return false;
}
} // namespace

std::string fileEditVerb(const FileEditPlan& plan) {
    if (!plan.current)
        return "added";
    const Bytes& current = *plan.current;
    if (plan.markers) {
        const std::string text = decodeUtf8Replacing(
            std::string_view(reinterpret_cast<const char*>(current.data()), current.size()));
        if (holdsLine(text, plan.markers->start))
            return "updated";
    }
    // Old ab and new abc give "added", new xbc gives "replaced"; an empty old file always counts
    // as "added".
    if (plan.newBytes.size() >= current.size() &&
        std::equal(current.begin(), current.end(), plan.newBytes.begin()))
        return "added";
    return "replaced";
}

} // namespace orrindel
