// The Export sheet over a file git would commit, on the display: the button that adds the file's
// .gitignore rule says what it does however long the rule is. It starts with "Add", ends with "to
// .gitignore", and shows both ends of the rule; a rule too long for the sheet is shortened in its
// middle, the whole line in the tooltip and in the name a screen reader reads.

#include "app/transfer/ExportModel.h"
#include "app/transfer/ExportTexts.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/GitignoreRuleButton.h"
#include "kit/CorvoButton.h"
#include "kit/HoverTip.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/TrackedEnv.h"
#include "tests/keyboard/WindowsOnDisplay.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

struct RuleCase {
    const char* what;
    // The folders below the repository that lead to the .env: one whose name has this many
    // characters (none at 0), then this many of the longest name the rules allow (-1: as many as
    // a path can hold).
    int nameLength;
    int longFolders;
    // The screen's height the window manager leaves free; 0: the whole screen.
    int room;
};

void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.what;
}

class ExportRuleButton : public WindowsOnDisplay, public ::testing::WithParamInterface<RuleCase> {
  protected:
    // The folder of the .env, in a repository at code/ in the home that doesn't ignore it.
    fs::path folder() const {
        fs::path at = home() / "code";
        if (GetParam().nameLength > 0)
            at /= std::string(static_cast<std::size_t>(GetParam().nameLength), 'm');
        return throughLongFolders(at, GetParam().longFolders);
    }
};

// What the button shows, as a user reads it: its mnemonic marks taken out.
QString shownText(const QPushButton* button) {
    return QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// A long text's ends, enough to tell where it goes wrong.
std::string ends(const QString& text) {
    if (text.size() <= 120)
        return text.toStdString();
    return (text.left(70) + QStringLiteral(" … ") + text.right(40)).toStdString();
}

TEST_P(ExportRuleButton, SaysWhatItDoesWithBothEndsOfTheRule) {
    std::unique_ptr<ScreenPanel> panel;
    if (const int height = GetParam().room) {
        panel = std::make_unique<ScreenPanel>(
            ScreenPanel::Edge::bottom,
            QGuiApplication::primaryScreen()->geometry().height() - height);
        ASSERT_TRUE(panel->reserved()) << "no room " << height << " high";
    }
    const fs::path repository = home() / "code";
    fs::create_directories(folder());
    ASSERT_TRUE(git(repository, {QStringLiteral("init"), QStringLiteral("-q")}));
    openMain();

    ASSERT_TRUE(model->exportArea().startExport("web", folder() / ".env"));
    auto* sheet = qobject_cast<ExportSheet*>(waitForOpened({main}));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(eventually([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    const ExportSession& session = *model->exportArea().pendingExport();
    ASSERT_EQ(session.git, GitStatus::notIgnored);
    ASSERT_TRUE(session.gitignoreRule);
    const QString rule = QString::fromStdString(ExportTexts::shownRule(*session.gitignoreRule));
    const QString whole = QStringLiteral("Add ") + rule + QStringLiteral(" to .gitignore");
    QPushButton* button = sheet->addRuleButton();
    ASSERT_TRUE(eventually([&] { return button->isVisible() && sheet->isVisible(); }));
    QApplication::processEvents();

    const QRect at(button->mapTo(sheet, QPoint(0, 0)), button->size());
    EXPECT_TRUE(sheet->rect().contains(at))
        << "the button reaches out of the sheet: " << QDebug::toString(at).toStdString() << " in "
        << QDebug::toString(sheet->rect()).toStdString();
    // The label within the button, so that none of it is cut off.
    const QString shown = shownText(button);
    const int labelRoom = button->width() - 2 * kit::CorvoButton::labelInset(*button);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(shown), labelRoom)
        << "\"" << ends(shown) << "\" is cut off by its button";
    // Both ends of the rule, and what the button does.
    const qsizetype end = std::min<qsizetype>(8, rule.size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Add ") + rule.left(end))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(rule.right(end) + QStringLiteral(" to .gitignore")))
        << shown.toStdString();
    if (shown != whole) {
        EXPECT_TRUE(kit::HoverTip::shown(button) == whole)
            << "the tooltip is \"" << ends(kit::HoverTip::shown(button)) << "\"";
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible);
    EXPECT_TRUE(accessible->text(QAccessible::Name) == whole)
        << "a screen reader reads \"" << ends(accessible->text(QAccessible::Name)) << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ExportRuleButton,
    ::testing::Values(RuleCase{"a short rule at 1280 by 800", 0, 0, 800},
                      RuleCase{"a rule of 56 characters at 1280 by 800", 50, 0, 800},
                      RuleCase{"a rule of 80 characters at 1280 by 800", 74, 0, 800},
                      RuleCase{"a folder of the longest name at 1280 by 800", 0, 1, 800},
                      RuleCase{"the longest path at 1280 by 800", 0, -1, 800},
                      RuleCase{"the longest path on the whole screen", 0, -1, 0}),
    [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
