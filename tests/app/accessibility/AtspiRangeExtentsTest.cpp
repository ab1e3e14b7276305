// The extents of a range of text (GetRangeExtents) are those of its characters that may show:
// a short range on screen gets the place of each of its characters, as Qt's bridge measured them,
// and a range over a long text measures no more characters than the field shows, however long
// the text beyond.

#include "app/accessibility/AtspiRequestRules.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>

namespace orrindel {
namespace {

using namespace Qt::StringLiterals;

constexpr uint kScreen = 0;

// A text node as Qt describes it, that counts the characters whose place it is asked for.
class CountingText : public QAccessibleInterface, public QAccessibleTextInterface {
  public:
    // Keeps references only, so the wrapped node must outlive this one, and it must have a text
    // interface, as the pointer is dereferenced here.
    explicit CountingText(QAccessibleInterface& inner)
        : inner_(inner), text_(*inner.textInterface()) {}

    // Counts calls, not distinct characters: one measured twice counts twice. Tests set it back to
    // 0 between requests.
    int measured = 0;

    bool isValid() const override { return inner_.isValid(); }
    QObject* object() const override { return inner_.object(); }
    QWindow* window() const override { return inner_.window(); }
    QAccessibleInterface* focusChild() const override { return inner_.focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_.childAt(x, y); }
    QAccessibleInterface* parent() const override { return inner_.parent(); }
    QAccessibleInterface* child(int index) const override { return inner_.child(index); }
    int childCount() const override { return inner_.childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return inner_.indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner_.text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner_.setText(t, text); }
    QRect rect() const override { return inner_.rect(); }
    QAccessible::Role role() const override { return inner_.role(); }
    QAccessible::State state() const override { return inner_.state(); }
    // Answers a query for the text interface with this object; passing it on would hand out the
    // wrapped node's own interface, and measuring would bypass the count. The cast matters because
    // the result is a void pointer: it must point at the text interface base, which lies at
    // another address than the object's first base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : inner_.interface_cast(type);
    }

    void selection(int index, int* start, int* end) const override {
        text_.selection(index, start, end);
    }
    int selectionCount() const override { return text_.selectionCount(); }
    void addSelection(int start, int end) override { text_.addSelection(start, end); }
    void removeSelection(int index) override { text_.removeSelection(index); }
    void setSelection(int index, int start, int end) override {
        text_.setSelection(index, start, end);
    }
    int cursorPosition() const override { return text_.cursorPosition(); }
    void setCursorPosition(int position) override { text_.setCursorPosition(position); }
    QString text(int start, int end) const override { return text_.text(start, end); }
    int characterCount() const override { return text_.characterCount(); }
    QRect characterRect(int offset) const override {
        // Qt declares characterRect const, so the count has to get round that; the nodes made in
        // these tests aren't const objects.
        ++const_cast<CountingText*>(this)->measured;
        return text_.characterRect(offset);
    }
    int offsetAtPoint(const QPoint& point) const override { return text_.offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { text_.scrollToSubstring(start, end); }
    QString attributes(int offset, int* start, int* end) const override {
        return text_.attributes(offset, start, end);
    }

  private:
    QAccessibleInterface& inner_;
    QAccessibleTextInterface& text_;
};

// The answer to GetRangeExtents on `node`, in screen coordinates.
QRect rangeExtents(QAccessibleInterface& node, int start, int end) {
    const AtspiVerdict verdict = judgeAtspiRequest(
        node, false,
        AtspiRequest{
            u"org.a11y.atspi.Text"_s, u"GetRangeExtents"_s, u"iiu"_s, {start, end, kScreen}},
        u":1.42"_s);
    const auto* answer = std::get_if<atspi::Answer>(&verdict);
    EXPECT_NE(answer, nullptr);
    if (!answer || answer->values.size() != 4)
        return QRect(-1, -1, 0, 0);
    // The last two values are a width and a height, not a second corner.
    return QRect(answer->values.at(0).toInt(), answer->values.at(1).toInt(),
                 answer->values.at(2).toInt(), answer->values.at(3).toInt());
}

// The place of each character of the range, joined: what Qt's bridge answers.
QRect eachCharacter(QAccessibleInterface& node, int start, int end) {
    // A null rectangle adds nothing to a union, so the first character sets the start. `end`
    // itself is left out: 0 to 3 joins characters 0, 1 and 2.
    QRect joined;
    for (int at = start; at < end; ++at)
        joined |= node.textInterface()->characterRect(at);
    return joined;
}

// Repeats a phrase of 27 characters and cuts the surplus: 30 characters take two rounds, 54, cut
// back to 30. There is no line break in it, so an editor gets one long paragraph that it wraps
// itself.
QString words(int characters) {
    QString text;
    while (text.size() < characters)
        text += u"lorem ipsum dolor sit amet "_s;
    text.truncate(characters);
    return text;
}

TEST(AtspiRangeExtents, AShortRangeIsThePlaceOfItsCharacters) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(u"abc def"_s);
    auto* lines = new QPlainTextEdit(u"one\ntwo three\nfour"_s);
    auto* selectable = new QTextEdit;
    selectable->setPlainText(u"git rm --cached .env\nand commit"_s);
    for (QWidget* widget : {static_cast<QWidget*>(field), static_cast<QWidget*>(lines),
                            static_cast<QWidget*>(selectable)})
        layout->addWidget(widget);
    window.resize(400, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        QWidget* widget;
        int start;
        int end;
    };
    // The ranges cover a start, an end, a single character and line breaks. In `lines`, 4 to 13 is
    // exactly "two three", 0 to 6 runs over the first break, and 10 to 19 ends one past the text's
    // 18 characters.
    const Case cases[] = {{field, 0, 3},  {field, 2, 7},   {field, 6, 7},       {lines, 0, 6},
                          {lines, 4, 13}, {lines, 10, 19}, {selectable, 0, 25}, {selectable, 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.widget->metaObject()->className() << " " << c.start << ".." << c.end);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(node, nullptr);
        const QRect expected = eachCharacter(*node, c.start, c.end);
        // Two empty rectangles would match and prove nothing.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(rangeExtents(*node, c.start, c.end), expected);
    }
}

// A field holding far more text than it shows, scrolled into the middle of it.
struct LongText {
    const char* what;
    // Adds the widget to the window's layout, which must exist by then, and returns the outermost
    // widget it made; `shown` gets that same widget.
    std::function<QWidget*(QWidget& window, const QString& text)> make;
    // Where the text shows on the screen, once the window shows.
    std::function<QRect(QWidget* made)> shown;
    // Qt places a scrolled plain text editor's characters as if it weren't scrolled: only how
    // many are measured tells there.
    bool placedWhereTheyShow = true;
};

std::ostream& operator<<(std::ostream& out, const LongText& c) {
    return out << c.what;
}

QRect onScreen(const QWidget* widget, QRect rect) {
    return rect.translated(widget->mapToGlobal(QPoint(0, 0)));
}

template <typename Editor> QWidget* editorInTheMiddle(QWidget& window, const QString& text) {
    auto* editor = new Editor;
    editor->setPlainText(text);
    window.layout()->addWidget(editor);
    return editor;
}

// Call this once the window shows: before that the scroll bar has no range fitted to the laid-out
// text, and its middle would mean nothing.
template <typename Editor> void scrollToTheMiddle(QWidget* made) {
    QScrollBar* bar = static_cast<Editor*>(made)->verticalScrollBar();
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
}

class AtspiLongRange : public ::testing::TestWithParam<LongText> {};

// Scrolls to the middle of a long text and asks for the extents of all of it, then for a range at
// its start that is out of view. The first must measure about a screenful, the second nothing.
TEST_P(AtspiLongRange, MeasuresOnlyWhatShows) {
    constexpr int kLength = 200'000;
    QWidget window;
    new QVBoxLayout(&window);
    QWidget* made = GetParam().make(window, words(kLength));
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The three classes don't derive from one another, so just one of these casts succeeds for
    // each case.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(made))
        scrollToTheMiddle<QPlainTextEdit>(plain);
    if (auto* rich = qobject_cast<QTextEdit*>(made))
        scrollToTheMiddle<QTextEdit>(rich);
    if (auto* scroll = qobject_cast<QScrollArea*>(made))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    // In the scroll area the text belongs to the editor inside, so that is the node to ask, while
    // `made` stays the widget that tells what shows.
    QWidget* textWidget = made;
    if (auto* scroll = qobject_cast<QScrollArea*>(made))
        textWidget = scroll->widget();
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(textWidget);
    ASSERT_NE(inner, nullptr);
    // Makes sure the whole text arrived; with a shorter one the bound on measured characters would
    // say little.
    ASSERT_EQ(inner->textInterface()->characterCount(), kLength);
    CountingText node(*inner);

    // An end far past the text is allowed and means up to its end.
    const QRect whole = rangeExtents(node, 0, INT_MAX);
    // A line of a few pixels' characters, and a few lines of the height the field shows.
    const QRect area = GetParam().shown(made);
    // Allows a character per 3 pixels across and a line per 10 pixels down, plus two lines. An
    // area of 380 by 280 gives 126 * 30 = 3780, far below the 200,000 characters of the text.
    EXPECT_LT(node.measured, area.width() / 3 * (area.height() / 10 + 2))
        << "characters measured of " << kLength;
    // Measuring nothing at all would meet the bound above too.
    EXPECT_GT(node.measured, 0);
    // Of the text, the lines in view: within the area and a line above and below it, and across
    // it but for a line at the top and the bottom.
    const int line = QFontMetrics(textWidget->font()).height();
    if (GetParam().placedWhereTheyShow) {
        EXPECT_TRUE(area.adjusted(-1, -line, 1, line).contains(whole))
            << whole.x() << "," << whole.y() << " " << whole.width() << "x" << whole.height();
        EXPECT_GE(whole.height(), area.height() - 2 * line);
    }

    // Counts afresh for the second request. With the view in the middle of the text, characters 0
    // to 20 lie far above it, and the rules must find that out without measuring one of them.
    node.measured = 0;
    EXPECT_EQ(rangeExtents(node, 0, 20), QRect(-1, -1, 0, 0)) << "the start is out of view";
    EXPECT_EQ(node.measured, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, AtspiLongRange,
    ::testing::Values(LongText{"a plain text editor", editorInTheMiddle<QPlainTextEdit>,
                               [](QWidget* made) {
                                   auto* editor = static_cast<QPlainTextEdit*>(made);
                                   // The viewport leaves out the frame and the scroll bars, where
                                   // no text shows.
                                   return onScreen(editor->viewport(), editor->viewport()->rect());
                               },
                               false},
                      LongText{"a text editor", editorInTheMiddle<QTextEdit>,
                               [](QWidget* made) {
                                   auto* editor = static_cast<QTextEdit*>(made);
                                   return onScreen(editor->viewport(), editor->viewport()->rect());
                               }},
                      LongText{"an editor as tall as its text in a scroll area",
                               [](QWidget& window, const QString& text) -> QWidget* {
                                   auto* scroll = new QScrollArea;
                                   scroll->setWidgetResizable(true);
                                   auto* editor = new QPlainTextEdit;
                                   editor->setPlainText(text);
                                   // The editor neither scrolls nor clips here: it is at least
                                   // 60,000 pixels tall and the scroll area moves it about. Its
                                   // own viewport thus says nothing about what is on screen, and
                                   // the rules must heed the widgets around it.
                                   editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                                   editor->setMinimumHeight(60'000);
                                   scroll->setWidget(editor);
                                   window.layout()->addWidget(scroll);
                                   return scroll;
                               },
                               [](QWidget* made) {
                                   auto* scroll = static_cast<QScrollArea*>(made);
                                   // The scroll area's viewport is what limits the view, not the
                                   // editor's.
                                   return onScreen(scroll->viewport(), scroll->viewport()->rect());
                               }}));

// A single-line field holds at most some thousand characters; those out of view aren't measured.
TEST(AtspiRangeExtents, ALongSingleLineMeasuresWhatShows) {
    QWidget window;
    // 30,000 characters stay under the 32,767 a QLineEdit takes by default, so none are cut off.
    auto* field = new QLineEdit(words(30'000), &window);
    field->resize(300, 30);
    window.resize(400, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Text given at construction leaves the cursor at the end, with the view scrolled there; this
    // brings the start into view.
    field->setCursorPosition(0);
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(inner, nullptr);
    CountingText node(*inner);
    const QRect whole = rangeExtents(node, 0, INT_MAX);
    // The field is 300 pixels wide, so fewer than one character per pixel may be measured. The
    // width below keeps the answer from being right only by covering too little.
    EXPECT_LT(node.measured, 300);
    EXPECT_GT(whole.width(), 200);
}

} // namespace
} // namespace orrindel
