#include "app/accessibility/AtspiTextBoundaries.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace orrindel {

namespace {

bool startsItems(AtspiTextBoundary kind) {
    return kind == AtspiTextBoundary::Char || kind == AtspiTextBoundary::WordStart ||
           kind == AtspiTextBoundary::SentenceStart;
}

QTextBoundaryFinder::BoundaryType finderType(AtspiTextBoundary kind) {
    switch (kind) {
    case AtspiTextBoundary::WordStart:
    case AtspiTextBoundary::WordEnd:
        return QTextBoundaryFinder::Word;
    case AtspiTextBoundary::SentenceStart:
    case AtspiTextBoundary::SentenceEnd:
        return QTextBoundaryFinder::Sentence;
    default:
        return QTextBoundaryFinder::Grapheme;
    }
}

// Every boundary of the finder's kind with one of `reasons`, in order. The finder only ever moves
// forward here, and stops at the text's end.
std::vector<int> boundariesOf(const QString& text, QTextBoundaryFinder::BoundaryType type,
                              QTextBoundaryFinder::BoundaryReasons reasons) {
    std::vector<int> found;
    QTextBoundaryFinder finder(type, text);
    for (qsizetype at = finder.position(); at >= 0; at = finder.toNextBoundary())
        if (finder.boundaryReasons() & reasons)
            found.push_back(static_cast<int>(at));
    return found;
}

// Where the items of a "start" kind begin: the text's start always, and a character's end too,
// since the end of the text is where the item after the last character would begin.
std::vector<int> itemStarts(const QString& text, AtspiTextBoundary kind) {
    auto reasons = kind == AtspiTextBoundary::Char
                       ? QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem
                       : QTextBoundaryFinder::BoundaryReasons(QTextBoundaryFinder::StartOfItem);
    std::vector<int> starts = boundariesOf(text, finderType(kind), reasons);
    if (starts.empty() || starts.front() != 0)
        starts.insert(starts.begin(), 0);
    return starts;
}

// Where the items of an "end" kind end. A sentence ends before the white space that follows it.
std::vector<int> itemEnds(const QString& text, AtspiTextBoundary kind) {
    std::vector<int> ends;
    int previous = 0;
    for (int at : boundariesOf(text, finderType(kind), QTextBoundaryFinder::EndOfItem)) {
        int end = at;
        if (kind == AtspiTextBoundary::SentenceEnd)
            while (end > previous && text.at(end - 1).isSpace())
                --end;
        // A stretch of white space alone ends nothing.
        if (end > previous)
            ends.push_back(end);
        previous = at;
    }
    return ends;
}

// The last of `sorted` at or before `offset` (or before it, when `strictly`), else `otherwise`.
int lastUpTo(const std::vector<int>& sorted, int offset, bool strictly, int otherwise) {
    auto after = strictly ? std::lower_bound(sorted.begin(), sorted.end(), offset)
                          : std::upper_bound(sorted.begin(), sorted.end(), offset);
    return after == sorted.begin() ? otherwise : *std::prev(after);
}

// The first of `sorted` after `offset` (or at or after it, when `orAt`), else `otherwise`.
int firstFrom(const std::vector<int>& sorted, int offset, bool orAt, int otherwise) {
    auto found = orAt ? std::lower_bound(sorted.begin(), sorted.end(), offset)
                      : std::upper_bound(sorted.begin(), sorted.end(), offset);
    return found == sorted.end() ? otherwise : *found;
}

// An item from one start to the next.
TextSpan startItem(const std::vector<int>& starts, int offset, int length, TextItemPlace place) {
    const int at = lastUpTo(starts, offset, false, 0);
    switch (place) {
    case TextItemPlace::At:
        return {at, firstFrom(starts, offset, false, length)};
    case TextItemPlace::Before:
        if (at == 0)
            return {0, 0};
        return {lastUpTo(starts, at, true, 0), at};
    case TextItemPlace::After: {
        const int next = firstFrom(starts, offset, false, length);
        if (next >= length)
            return {length, length};
        return {next, firstFrom(starts, next, false, length)};
    }
    }
    return {};
}

// An item from one end to the next.
TextSpan endItem(const std::vector<int>& ends, int offset, int length, TextItemPlace place) {
    switch (place) {
    case TextItemPlace::At:
        return {lastUpTo(ends, offset, true, 0), firstFrom(ends, offset, true, length)};
    case TextItemPlace::Before: {
        const int end = lastUpTo(ends, offset, false, 0);
        if (end == 0)
            return {0, 0};
        return {lastUpTo(ends, end, true, 0), end};
    }
    case TextItemPlace::After: {
        const int start = firstFrom(ends, offset, true, -1);
        const int end = start < 0 ? -1 : firstFrom(ends, start, false, -1);
        if (end < 0)
            return {length, length};
        return {start, end};
    }
    }
    return {};
}

} // namespace

std::optional<AtspiTextBoundary> atspiTextBoundary(std::uint32_t number) {
    if (number > static_cast<std::uint32_t>(AtspiTextBoundary::LineEnd))
        return std::nullopt;
    return static_cast<AtspiTextBoundary>(number);
}

TextSpan textItemSpan(const QString& text, int offset, AtspiTextBoundary kind,
                      TextItemPlace place) {
    const int length = static_cast<int>(text.size());
    if (length == 0 || offset < 0 || offset > length)
        return {};
    if (startsItems(kind))
        return startItem(itemStarts(text, kind), offset, length, place);
    return endItem(itemEnds(text, kind), offset, length, place);
}

} // namespace orrindel
