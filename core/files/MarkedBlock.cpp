/*
 * Finds, replaces, inserts and removes one block of text between two marker lines, working on a
 * file's raw bytes. The content is cut into lines at 0x0A, each line is compared with the markers,
 * and the byte range found that way drives both the replacing and the removing. Bytes outside the
 * block and its line break are copied as they are, so mixed line endings and invalid text survive
 * an edit. The path serves only to name the file in BrokenMarkers.
 */
#include "core/files/MarkedBlock.h"

#include <algorithm>
#include <vector>

namespace orrindel::MarkedBlock {

namespace {

constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kLF = 0x0A;

bool hasByteOrderMark(const Bytes& content) {
    return content.size() >= 3 && content[0] == 0xEF && content[1] == 0xBB && content[2] == 0xBF;
}

struct Line {
    std::size_t begin;
    std::size_t end; // the 0x0A or the end of the content
};

std::vector<Line> linesOf(const Bytes& content) {
    std::vector<Line> lines;
    // The byte-order mark is skipped, or a marker on the first line would not match.
    std::size_t begin = hasByteOrderMark(content) ? 3 : 0;
    for (std::size_t i = begin; i < content.size(); ++i) {
        if (content[i] == kLF) {
            lines.push_back({begin, i});
            begin = i + 1;
        }
    }
    // The last line has no 0x0A to end it, so "a\nb" gives {0,1} and {2,3}, and empty content
    // gives one empty line.
    lines.push_back({begin, content.size()});
    return lines;
}

// The line without the carriage returns at either end.
Line trimmed(const Bytes& content, Line line) {
    while (line.begin < line.end && content[line.begin] == kCR)
        ++line.begin;
    while (line.end > line.begin && content[line.end - 1] == kCR)
        --line.end;
    return line;
}

bool matches(const Bytes& content, Line line, const std::string& marker) {
    Line t = trimmed(content, line);
    // Sizes are compared first so that std::equal can't read past the content. The cast keeps
    // marker bytes above 0x7F equal where char is signed.
    return t.end - t.begin == marker.size() &&
           std::equal(marker.begin(), marker.end(), content.begin() + t.begin,
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

void append(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

void appendRange(Bytes& out, const Bytes& content, std::size_t begin, std::size_t end) {
    out.insert(out.end(), content.begin() + begin, content.begin() + end);
}

} // namespace

std::optional<Range> locate(const Markers& markers, const Bytes& content,
                            const std::filesystem::path& file) {
    std::vector<Line> starts;
    std::vector<Line> ends;
    for (const Line& line : linesOf(content)) {
        if (matches(content, line, markers.start))
            starts.push_back(line);
        if (matches(content, line, markers.end))
            ends.push_back(line);
    }
    if (starts.empty() && ends.empty())
        return std::nullopt;
    // Comparing the begins also refuses two markers with the same text, since one line then lands
    // in both lists.
    if (starts.size() != 1 || ends.size() != 1 || ends[0].begin <= starts[0].begin)
        throw BrokenMarkers(file);
    // The carriage return of a CRLF ending stays outside the range, so replacing the block keeps
    // that line ending.
    std::size_t end = ends[0].end;
    while (end > ends[0].begin && content[end - 1] == kCR)
        --end;
    return Range{starts[0].begin, end};
}

Bytes apply(const std::optional<Bytes>& current, const Markers& markers,
            const std::filesystem::path& file, const std::optional<Markers>& anchor,
            const std::string& block) {
    const Bytes content = current.value_or(Bytes{});
    Bytes out;
    // The old end line's break stays in place after the range, so the block is written without
    // one. Broken markers throw here, before any output is built.
    if (auto range = locate(markers, content, file)) {
        appendRange(out, content, 0, range->begin);
        append(out, block);
        appendRange(out, content, range->end, content.size());
        return out;
    }
    if (anchor) {
        std::optional<Range> anchorRange;
        try {
            anchorRange = locate(*anchor, content, file);
        } catch (const BrokenMarkers&) {
            // A damaged anchor only means there is no place to insert before.
        }
        if (anchorRange) {
            appendRange(out, content, 0, anchorRange->begin);
            // The anchor's range starts at its line, so the block needs its own line break here.
            append(out, block + "\n");
            appendRange(out, content, anchorRange->begin, content.size());
            return out;
        }
    }
    const std::size_t bodyBegin = hasByteOrderMark(content) ? 3 : 0;
    const std::size_t bodySize = content.size() - bodyBegin;
    // Leaves one blank line before the block: "a" gets two line breaks, "a\n" gets one, "a\n\n"
    // gets none. Content that is empty or only a byte-order mark gets none either.
    std::string separator = "\n\n";
    if (bodySize == 0 ||
        (bodySize >= 2 && content[content.size() - 1] == kLF && content[content.size() - 2] == kLF))
        separator = "";
    else if (content.back() == kLF)
        separator = "\n";
    out = content;
    append(out, separator + block + "\n");
    return out;
}

std::optional<Bytes> remove(const Markers& markers, const Bytes& content,
                            const std::filesystem::path& file) {
    auto range = locate(markers, content, file);
    if (!range)
        return std::nullopt;
    // Takes at most one 0x0A, so blank lines after the block stay. "a\nS\nE\r\nb" with markers S
    // and E has the range 2 to 5, is cut up to 7 and gives "a\nb".
    std::size_t after = range->end;
    while (after < content.size() && content[after] == kCR)
        ++after;
    if (after < content.size() && content[after] == kLF)
        ++after;
    Bytes out;
    appendRange(out, content, 0, range->begin);
    appendRange(out, content, after, content.size());
    return out;
}

} // namespace orrindel::MarkedBlock
