/*
 * Judges requests about a node's text before they reach Qt's accessibility bridge. Each handler
 * returns a verdict: PassOn sends the request to the bridge, Answer replies in its place, and a
 * refusal carries an error. The handlers that only check offsets share offsetsIn, while those for
 * text before, at and after an offset share item, which differs only by the place it is given. No
 * state is kept between calls: the text and its length are read afresh from the node each time.
 */
#include "app/accessibility/AtspiTextRequests.h"

#include "app/accessibility/AtspiShownText.h"
#include "app/accessibility/AtspiTextBoundaries.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRect>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace orrindel::textRequests {

namespace {

using namespace Qt::StringLiterals;

// The bus's coordinate type for a position in the node's window (the others are the screen's).
constexpr uint kWindowCoordinates = 1;

// The node must have a text interface: the pointer is dereferenced as it is.
QAccessibleTextInterface& textOf(const AtspiCall& call) {
    return *call.node.textInterface();
}

int lengthOf(const AtspiCall& call) {
    return textOf(call).characterCount();
}

// The length itself counts as an offset, since the caret can stand after the last character: in
// "abc", 0 to 3 pass, while -1 and 4 don't.
bool inText(const AtspiCall& call, int offset) {
    return offset >= 0 && offset <= lengthOf(call);
}

// `arguments` holds positions in the call's argument list, not offsets. The first one that names
// an offset outside the text decides the refusal.
AtspiVerdict offsetsIn(const AtspiCall& call, std::initializer_list<int> arguments) {
    for (int argument : arguments) {
        const int asked = call.intAt(argument);
        if (!inText(call, asked))
            return atspi::refusal("InvalidArgs"_L1,
                                  QStringLiteral("The text has no offset %1 (its length is %2).")
                                      .arg(asked)
                                      .arg(lengthOf(call)));
    }
    return atspi::PassOn{};
}

// The range the first two arguments name, -1 at its end standing for the text's end, clamped to
// the text.
std::pair<int, int> clampedRange(const AtspiCall& call) {
    // With a length of 10, (3, -1) gives 3 to 10 and (-5, 99) gives 0 to 10. A reversed range
    // stays reversed, so callers must compare the two ends.
    const int length = lengthOf(call);
    const int end = call.intAt(1) == -1 ? length : call.intAt(1);
    return {std::clamp(call.intAt(0), 0, length), std::clamp(end, 0, length)};
}

AtspiVerdict item(const AtspiCall& call, TextItemPlace place) {
    const std::optional<AtspiTextBoundary> kind = atspiTextBoundary(call.uintAt(1));
    if (!kind)
        return atspi::refusal(
            "InvalidArgs"_L1,
            QStringLiteral("There is no text boundary type %1.").arg(call.uintAt(1)));
    const atspi::Answer none{{QString(), -1, -1}};
    QAccessibleTextInterface& text = textOf(call);
    const int length = text.characterCount();
    // An offset of -1 stands for the end of the text, as it does for a range's end.
    const int offset = call.intAt(0) == -1 ? length : call.intAt(0);
    if (offset < 0 || offset > length)
        return none;
    // The whole text is taken so that the offsets found in it are the node's own.
    const QString shown = text.text(0, length);
    // A password field tells its length and nothing of its text.
    if (shown.size() != length)
        return none;
    // Lines must be settled before textItemSpan, which knows nothing of wrapping. Both line kinds
    // get the same answer, and the offsets stay -1 unless the node sets them.
    if (*kind == AtspiTextBoundary::LineStart || *kind == AtspiTextBoundary::LineEnd) {
        int start = -1;
        int end = -1;
        QString line;
        switch (place) {
        case TextItemPlace::Before:
            line = text.textBeforeOffset(offset, QAccessible::LineBoundary, &start, &end);
            break;
        case TextItemPlace::At:
            line = text.textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            break;
        case TextItemPlace::After:
            line = text.textAfterOffset(offset, QAccessible::LineBoundary, &start, &end);
            break;
        }
        return atspi::Answer{{line, start, end}};
    }
    const TextSpan span = textItemSpan(shown, offset, *kind, place);
    // In "one two", the WordStart item at offset 5 is "two", 4 to 7, and the one before it "one ",
    // 0 to 4. An empty span gives empty text with the span's own offsets, not -1.
    return atspi::Answer{{shown.mid(span.start, span.end - span.start), span.start, span.end}};
}

// The nearest window or dialog around the node, whose corner window coordinates count from.
QAccessibleInterface* windowAround(QAccessibleInterface* node) {
    for (QAccessibleInterface* at = node; at; at = at->parent())
        if (at->role() == QAccessible::Dialog || at->role() == QAccessible::Window)
            return at;
    return nullptr;
}

} // namespace

AtspiVerdict text(const AtspiCall& call) {
    const auto [start, end] = clampedRange(call);
    return atspi::Answer{{start < end ? textOf(call).text(start, end) : QString()}};
}

AtspiVerdict itemBefore(const AtspiCall& call) {
    return item(call, TextItemPlace::Before);
}

AtspiVerdict itemAt(const AtspiCall& call) {
    return item(call, TextItemPlace::At);
}

AtspiVerdict itemAfter(const AtspiCall& call) {
    return item(call, TextItemPlace::After);
}

AtspiVerdict character(const AtspiCall& call) {
    const int offset = call.intAt(0);
    const int length = lengthOf(call);
    // Unlike in the offset checks, the length is outside here: no character begins at it.
    if (offset < 0 || offset >= length)
        return atspi::Answer{{0}};
    // A character beyond the first plane takes two UTF-16 units.
    const QString shown = textOf(call).text(offset, std::min(offset + 2, length));
    if (shown.isEmpty())
        return atspi::Answer{{0}};
    // Only a full pair is joined: D83D DE00 gives 128512. An offset on the second half gives that
    // unit's own value.
    char32_t code = shown.at(0).unicode();
    if (shown.size() > 1 && shown.at(0).isHighSurrogate() && shown.at(1).isLowSurrogate())
        code = QChar::surrogateToUcs4(shown.at(0), shown.at(1));
    return atspi::Answer{{static_cast<int>(code)}};
}

AtspiVerdict offset(const AtspiCall& call) {
    return offsetsIn(call, {0});
}

AtspiVerdict range(const AtspiCall& call) {
    return offsetsIn(call, {0, 1});
}

// Arguments 1 and 2 are the range's ends; argument 0 is the selection's number and isn't checked
// here.
AtspiVerdict selectionRange(const AtspiCall& call) {
    return offsetsIn(call, {1, 2});
}

AtspiVerdict insertion(const AtspiCall& call) {
    const AtspiVerdict position = offsetsIn(call, {0});
    if (!std::holds_alternative<atspi::PassOn>(position))
        return position;
    const int length = call.intAt(2);
    const qsizetype given = call.stringAt(1).size();
    // The length counts UTF-16 units and may be less than the string's: for "abc", 2 passes and 4
    // is refused.
    if (length < 0 || length > given)
        return atspi::refusal(
            "InvalidArgs"_L1,
            QStringLiteral("The text to insert has %1 characters, not %2.").arg(given).arg(length));
    return atspi::PassOn{};
}

AtspiVerdict offsetAtPoint(const AtspiCall& call) {
    // Window coordinates need a window to count from; without one the answer is -1, no offset.
    if (call.uintAt(2) == kWindowCoordinates && !call.node.window())
        return atspi::Answer{{-1}};
    return atspi::PassOn{};
}

AtspiVerdict rangeExtents(const AtspiCall& call) {
    const atspi::Answer none{{-1, -1, 0, 0}};
    const auto [start, end] = clampedRange(call);
    // What shows of the range: the extents on the screen are those of its characters that can be
    // there, however long the text beyond.
    const TextSpan shown = shownCharacters(call.node);
    // Asked for 0 to 5000 with 120 to 180 showing, the loop below measures 60 characters.
    const int first = std::max(start, shown.start);
    const int last = std::min(end, shown.end);
    if (last <= first)
        return none;
    QAccessibleTextInterface& text = textOf(call);
    QRect extents;
    for (int at = first; at < last; ++at)
        extents |= text.characterRect(at);
    // The rectangles are in screen coordinates, so the window's corner is taken off. With no
    // window or dialog around the node they stay as they are.
    if (call.uintAt(2) == kWindowCoordinates)
        if (QAccessibleInterface* window = windowAround(&call.node))
            extents.translate(-window->rect().topLeft());
    return atspi::Answer{{extents.x(), extents.y(), extents.width(), extents.height()}};
}

AtspiVerdict boundedRanges(const AtspiCall&) {
    return atspi::refusal("NotSupported"_L1,
                          QStringLiteral("Ranges of text within an area are not offered."));
}

} // namespace orrindel::textRequests
