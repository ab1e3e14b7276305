#pragma once

#include <string>
#include <vector>

namespace orrindel {

// One variable an import would store.
struct ImportEntry {
    int line = 0; // 1-based line on which the definition starts
    std::string name;
    std::string value; // after unquoting; never empty

    friend bool operator==(const ImportEntry&, const ImportEntry&) = default;
};

// A definition the import refuses, with the reason the user reads.
struct SkippedLine {
    int line = 0;
    std::string label; // the variable name once the line got that far, else empty
    std::string reason;

    friend bool operator==(const SkippedLine&, const SkippedLine&) = default;
};

// Everything an import preview shows of a .env text.
struct ImportResult {
    std::vector<ImportEntry> entries;     // one per name, first-definition order, last value
    std::vector<SkippedLine> skipped;     // in line order
    std::vector<std::string> duplicates;  // names defined more than once, in order of first repeat
    std::vector<std::string> needsReview; // names a shell would expand or unescape, entry order

    friend bool operator==(const ImportResult&, const ImportResult&) = default;
};

} // namespace orrindel
