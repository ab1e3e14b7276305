/*
 * Turns two byte contents into the rows of a diff view. Both are split into lines, each line gets
 * a number so that the edit script compares integers, and the script is then walked to lay out
 * removed, added and context rows. A last pass keeps the rows near a change and puts one gap row
 * in place of each stretch left out. Changes that would be invisible, in carriage returns or byte
 * order marks, are spelled out in the text.
 */
#include "core/files/LineDiff.h"

#include "core/files/EditScript.h"
#include "core/files/Utf8Text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orrindel::LineDiff {

namespace {

struct Lines {
    std::vector<std::string> lines;
    bool endsWithNewline = true;
};

Lines linesOf(const Bytes& bytes) {
    const std::string text = decodeUtf8Replacing(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Lines result;
    std::size_t begin = 0;
    while (true) {
        const std::size_t cut = text.find('\n', begin);
        if (cut == std::string::npos) {
            result.lines.push_back(text.substr(begin));
            break;
        }
        result.lines.push_back(text.substr(begin, cut - begin));
        begin = cut + 1;
    }
    // Text that ends in a line feed leaves an empty piece behind it, which is not a line. So "a\n"
    // gives one line, "a" gives one line with the flag cleared, and empty input gives no lines
    // with the flag still set.
    if (result.lines.back().empty()) {
        result.lines.pop_back();
    } else {
        result.endsWithNewline = false;
    }
    return result;
}

// A line as compared: its bytes plus a line feed, except a last line without one.
std::vector<std::string> comparisonForms(const Lines& l) {
    std::vector<std::string> forms;
    forms.reserve(l.lines.size());
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const bool last = i + 1 == l.lines.size();
        // Keeping the line feed in the compared text makes a last line "a" differ from "a\n", so a
        // change in just the final line feed shows up as a removed and an added row.
        forms.push_back(l.lines[i] + (last && !l.endsWithNewline ? "" : "\n"));
    }
    return forms;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kCrSymbol = "\xE2\x90\x8D";

// Drops every carriage return and byte order mark, so two lines share a key when they differ in
// nothing else. Near the end of the line compare sees fewer bytes than the mark has and simply
// finds no match.
std::string keyOf(const std::string& line) {
    std::string key;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\r') {
            ++i;
        } else if (line.compare(i, kBom.size(), kBom) == 0) {
            i += kBom.size();
        } else {
            key += line[i++];
        }
    }
    return key;
}

std::string visibleForm(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\r') {
            out += kCrSymbol;
            ++i;
        } else if (line.compare(i, kBom.size(), kBom) == 0) {
            out += "[BOM]";
            i += kBom.size();
        } else {
            out += line[i++];
        }
    }
    return out;
}

// Only one carriage return at the very end is hidden, the one of a CRLF line ending; others stay
// in the text.
std::string displayForm(const std::string& line) {
    if (!line.empty() && line.back() == '\r')
        return line.substr(0, line.size() - 1);
    return line;
}

// Lines as small numbers, equal exactly when their comparison forms are equal.
std::pair<std::vector<int>, std::vector<int>> numbered(const std::vector<std::string>& a,
                                                       const std::vector<std::string>& b) {
    // The keys are views into the strings of a and b, which therefore must stay alive and
    // unchanged while the map is in use. Both lists share the map, so equal lines get equal
    // numbers across the two sides.
    std::unordered_map<std::string_view, int> numbers;
    auto number = [&](const std::vector<std::string>& lines) {
        std::vector<int> out;
        out.reserve(lines.size());
        // emplace leaves an existing entry alone and returns it, so a repeated line gets its first
        // number again: x, y, x becomes 0, 1, 0.
        for (const auto& line : lines)
            out.push_back(numbers.emplace(line, static_cast<int>(numbers.size())).first->second);
        return out;
    };
    auto first = number(a);
    auto second = number(b);
    return {std::move(first), std::move(second)};
}

EditScript compared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const auto [x, y] = numbered(a, b);
    return editScript(x, y);
}

DiffLine note() {
    return {DiffLine::Kind::note, kNoNewlineNote};
}

} // namespace

std::vector<DiffLine> lines(const std::optional<Bytes>& from, const Bytes& to, int context) {
    const Lines newLines = linesOf(to);
    std::vector<DiffLine> out;
    // With no old content each line is an added row; the context setting plays no part, and there
    // is no other side to compare carriage returns with.
    if (!from) {
        for (const auto& line : newLines.lines)
            out.push_back({DiffLine::Kind::added, displayForm(line)});
        if (!newLines.lines.empty() && !newLines.endsWithNewline)
            out.push_back(note());
        return out;
    }
    const Lines oldLines = linesOf(*from);
    const EditScript script = compared(comparisonForms(oldLines), comparisonForms(newLines));

    // The keys of all changed lines on each side, wherever they stand. A line whose key also
    // occurs among the other side's changes may differ from its counterpart only in invisible
    // characters.
    std::unordered_set<std::string> deletedKeys;
    std::unordered_set<std::string> insertedKeys;
    for (std::size_t i = 0; i < oldLines.lines.size(); ++i)
        if (script.deleted[i])
            deletedKeys.insert(keyOf(oldLines.lines[i]));
    for (std::size_t j = 0; j < newLines.lines.size(); ++j)
        if (script.inserted[j])
            insertedKeys.insert(keyOf(newLines.lines[j]));

    // If "x\r" was replaced by "x", the plain form would show two identical rows; with the key
    // found on the other side, the removed row shows the carriage return as a symbol.
    auto shown = [](const std::string& line, const std::unordered_set<std::string>& otherSide) {
        return otherSide.count(keyOf(line)) ? visibleForm(line) : displayForm(line);
    };

    std::vector<DiffLine> work;
    const std::size_t oldCount = oldLines.lines.size();
    const std::size_t newCount = newLines.lines.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
        // Removed lines go first, so at any one place they stand above the lines added there.
        while (i < oldCount && script.deleted[i]) {
            work.push_back({DiffLine::Kind::removed, shown(oldLines.lines[i], insertedKeys)});
            if (i + 1 == oldCount && !oldLines.endsWithNewline)
                work.push_back(note());
            ++i;
        }
        if (i >= oldCount && j >= newCount)
            break;
        if (j < newCount && script.inserted[j]) {
            work.push_back({DiffLine::Kind::added, shown(newLines.lines[j], deletedKeys)});
            if (j + 1 == newCount && !newLines.endsWithNewline)
                work.push_back(note());
            ++j;
            continue;
        }
        // Here neither line is marked as changed, so the two are a matching pair and both indexes
        // advance together. This relies on the script leaving equally many unmarked lines on both
        // sides.
        work.push_back({DiffLine::Kind::context, displayForm(newLines.lines[j])});
        ++i;
        ++j;
    }

    std::vector<bool> keep(work.size(), false);
    bool anyChange = false;
    // Signed arithmetic, because c - context goes below zero near the top.
    const long last = static_cast<long>(work.size()) - 1;
    for (long c = 0; c <= last; ++c) {
        if (work[c].kind == DiffLine::Kind::context)
            continue;
        anyChange = true;
        // With 12 rows, one change at row 5 and a context of 2, rows 3 to 7 are kept. Windows that
        // overlap simply merge.
        const long lo = std::max(0L, c - context);
        const long hi = std::min(c + static_cast<long>(context), last);
        for (long p = lo; p <= hi; ++p)
            keep[p] = true;
    }
    // Identical contents give an empty list, not a lone gap row.
    if (!anyChange)
        return {};
    // Only the first row of a dropped stretch writes a gap, so in the example above rows 0 to 2
    // become one gap and rows 8 to 11 another.
    for (std::size_t p = 0; p < work.size(); ++p) {
        if (keep[p])
            out.push_back(work[p]);
        else if (p == 0 || keep[p - 1])
            out.push_back({DiffLine::Kind::gap, ""});
    }
    return out;
}

} // namespace orrindel::LineDiff
