#include "kit/ElidedText.h"
#include "kit/ElidedLabel.h"
#include "kit/HoverTip.h"

#include <QAccessible>
#include <QTextDocument>
#include <QTextOption>

#include <gtest/gtest.h>

#include <cmath>

namespace orrindel::kit {
namespace {

// A sentence, the words of it that must show whole, and whether a word in it is too long for
// the label's line.
struct Sentence {
    const char* what;
    QString text;
    QStringList kept;
    bool shortened;
};

void PrintTo(const Sentence& sentence, std::ostream* out) {
    *out << sentence.what;
}

const QString longName = QString(305, QChar(u'W'));

const Sentence sentences[] = {
    {"short words",
     QStringLiteral("Delete API_KEY now? It stays in Recently Deleted."),
     {QStringLiteral("Delete API_KEY now? It stays in Recently Deleted.")},
     false},
    {"a long name inside",
     QStringLiteral("Delete ") + longName + QStringLiteral(" now?"),
     {QStringLiteral("Delete "), QStringLiteral(" now?")},
     true},
    {"two long names on two lines",
     longName + QStringLiteral(" already exists\nin ") + QString(305, QChar(u'm')) + '.',
     {QStringLiteral(" already exists\nin ")},
     true},
};

class WrappedSentence : public ::testing::TestWithParam<Sentence> {};

// The widest line of `text` as a label wraps it in `width`: at spaces only.
int widestLine(const QString& text, const QFont& font, int width) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption wrapping = document.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrapping);
    document.setPlainText(text);
    document.setTextWidth(width);
    return static_cast<int>(std::ceil(document.idealWidth()));
}

// Each line fits the label; only a word too long for a line is shortened, in the middle, and
// the sentence around it stays as it was; the whole text stays with the tooltip and a screen
// reader.
TEST_P(WrappedSentence, FitsItsLinesAndKeepsTheSentence) {
    const Sentence& sentence = GetParam();
    ElidedLabel label(sentence.text);
    label.wrapAtSpaces();
    label.resize(240, label.heightForWidth(240));
    label.show();
    const QString shown = label.text();
    EXPECT_LE(widestLine(shown, label.font(), label.contentsRect().width()),
              label.contentsRect().width())
        << shown.toStdString();
    for (const QString& part : sentence.kept)
        EXPECT_TRUE(shown.contains(part)) << part.toStdString();
    EXPECT_EQ(shown != sentence.text, sentence.shortened) << shown.toStdString();
    if (sentence.shortened) {
        EXPECT_TRUE(shown.contains(QStringLiteral("WWW\u2060\u2026\u2060WWW")))
            << "the name's start and end, in one piece";
        EXPECT_EQ(HoverTip::shown(&label), sentence.text);
    } else {
        EXPECT_TRUE(HoverTip::shown(&label).isEmpty());
    }
    EXPECT_EQ(label.accessibleName(), sentence.text);
    // The name says it all; a description would say it again.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Description), "");
    EXPECT_EQ(label.fullText(), sentence.text);
}

INSTANTIATE_TEST_SUITE_P(Sentences, WrappedSentence, ::testing::ValuesIn(sentences),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             name.remove(QChar(u' '));
                             return name.toStdString();
                         });

TEST(WrappedSentence, ANarrowerLabelTakesMoreLinesNotMoreWidth) {
    ElidedLabel label(QStringLiteral("Delete ") + longName +
                      QStringLiteral(" now? It stays in Recently Deleted until you remove it."));
    label.wrapAtSpaces();
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_LT(label.minimumSizeHint().width(), 60);
    EXPECT_GT(label.heightForWidth(150), label.heightForWidth(400));
}

TEST(ShortenLongWords, EvenTooNarrowForALetterAWordLeavesItsEllipsis) {
    const QFontMetrics metrics{QFont()};
    EXPECT_EQ(shortenLongWords(longName + QStringLiteral("\n") + longName, metrics, 1),
              QStringLiteral("\u2060\u2026\u2060\n\u2060\u2026\u2060"));
}

} // namespace
} // namespace orrindel::kit
