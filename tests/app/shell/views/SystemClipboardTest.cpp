/*
 * Checks how a secret is put on the clipboard with its hints, and when it is taken off again.
 * ConcealedClipboard writes through SystemClipboard and gets its time limits from fake deadlines,
 * while the tests read the outcome directly from Qt's clipboard. Time moves only through pass().
 * The clipboard belongs to the whole process, so the fixture empties it before and after each
 * test.
 */
#include "app/shell/views/SystemClipboard.h"
#include "app/model/ConcealedClipboard.h"
#include "tests/app/support/FakeDeadlines.h"
#include "tests/app/support/FakeServices.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The application's own clipboard on the offscreen platform; "another program" writes to it
// directly, past our layer.
class SystemClipboardTest : public ::testing::Test {
  public:
    // Members are initialized in the order they are declared: the deadlines need the clock, and
    // `concealed` needs the board and the deadlines.
    SystemClipboardTest()
        : clock(std::make_shared<fakes::FakeClock>()),
          deadlines(std::make_shared<fakes::FakeDeadlines>(*clock)),
          board(std::make_shared<SystemClipboard>()), concealed(board, deadlines) {
        QApplication::clipboard()->clear();
    }
    ~SystemClipboardTest() override { QApplication::clipboard()->clear(); }

    static QString onClipboard() { return QApplication::clipboard()->text(); }
    // Gives an empty array both for a missing format and for one without content; hasFormat()
    // tells the two apart.
    static QByteArray formatData(const char* format) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? data->data(QString::fromLatin1(format)) : QByteArray();
    }
    static bool hasFormat(const char* format) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasFormat(QString::fromLatin1(format));
    }
    void pass(double seconds) {
        // The clock moves first, or a deadline that falls in this step would not be due yet.
        clock->advance(seconds);
        deadlines->fireDue();
    }

    std::shared_ptr<fakes::FakeClock> clock;
    std::shared_ptr<fakes::FakeDeadlines> deadlines;
    std::shared_ptr<SystemClipboard> board;
    ConcealedClipboard concealed;
};

TEST_F(SystemClipboardTest, AConcealedValueCarriesThePasswordManagerHints) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    EXPECT_EQ(onClipboard(), QStringLiteral("s3cret"));
    EXPECT_EQ(formatData("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // This format is a bare mark: it must be present, and its content must be empty.
    EXPECT_TRUE(hasFormat("org.nspasteboard.ConcealedType"));
    EXPECT_TRUE(formatData("org.nspasteboard.ConcealedType").isEmpty());
    EXPECT_TRUE(QApplication::clipboard()->text(QClipboard::Selection).isEmpty())
        << "never the selection";
}

TEST_F(SystemClipboardTest, PlainTextCarriesNoHint) {
    board->setText(QStringLiteral("API_KEY"), false);
    EXPECT_EQ(onClipboard(), QStringLiteral("API_KEY"));
    EXPECT_FALSE(hasFormat("x-kde-passwordManagerHint"));
    EXPECT_FALSE(hasFormat("org.nspasteboard.ConcealedType"));
}

TEST_F(SystemClipboardTest, EveryWriteByAnyoneMovesTheGeneration) {
    // setText() returns the generation of its own write, which stays current until somebody else
    // writes.
    const auto ours = board->setText(QStringLiteral("mine"), true);
    EXPECT_EQ(board->generation(), ours);
    QApplication::clipboard()->setText(QStringLiteral("theirs"));
    EXPECT_GT(board->generation(), ours);
    EXPECT_EQ(board->text(), QStringLiteral("theirs"));
    board->clear();
    EXPECT_FALSE(board->text());
}

TEST_F(SystemClipboardTest, TheValueIsClearedAMinuteLater) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    // At 59 of the 60 seconds the value must still be there; one more second reaches the limit.
    pass(59);
    EXPECT_EQ(onClipboard(), QStringLiteral("s3cret"));
    pass(1);
    EXPECT_TRUE(onClipboard().isEmpty());
    EXPECT_FALSE(hasFormat("x-kde-passwordManagerHint"));
}

TEST_F(SystemClipboardTest, WhatAnotherProgramCopiedMeanwhileIsNeverCleared) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    pass(30);
    QApplication::clipboard()->setText(QStringLiteral("their text"));
    // 30 and 30 seconds reach the limit, but the clipboard no longer holds our value.
    pass(30);
    EXPECT_EQ(onClipboard(), QStringLiteral("their text"));
    concealed.clearConcealedCopyAtQuit();
    EXPECT_EQ(onClipboard(), QStringLiteral("their text"));
}

TEST_F(SystemClipboardTest, QuittingClearsOurValue) {
    concealed.copyConcealed(QStringLiteral("s3cret"), 60);
    // Only 10 of the 60 seconds have passed, so the clearing is due to the quit alone.
    pass(10);
    concealed.clearConcealedCopyAtQuit();
    EXPECT_TRUE(onClipboard().isEmpty());
}

} // namespace
} // namespace orrindel::testing
