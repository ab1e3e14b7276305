/*
 * Checks on a real sheet which button Return presses while a ReturnPressesButton exists. The
 * fixture opens a NameSheet with the focus in its field and counts submissions. One test moves the
 * focus to Cancel and expects a rejection with nothing submitted; the other stays in the field and
 * expects one submission and an accepted sheet.
 */
#include "kit/ReturnPressesButton.h"
#include "app/main/NameSheet.h"
#include "tests/keyboard/Keys.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// A sheet whose default button is not the one with the focus.
class ReturnInASheet : public ::testing::Test {
  protected:
    NameSheet* open() {
        sheet =
            std::make_unique<NameSheet>("New Project", "Create", "my-app", [this](const QString&) {
                // The empty optional lets the sheet accept, which the second test counts on.
                ++submitted;
                return std::optional<QString>();
            });
        sheet->show();
        EXPECT_TRUE(becomesActive(sheet.get()));
        EXPECT_TRUE(eventually([&] { return sheet->field()->hasFocus(); }));
        return sheet.get();
    }

    // Declared before the sheet, so it is destroyed after it.
    kit::ReturnPressesButton returnKey;
    std::unique_ptr<NameSheet> sheet;
    int submitted = 0;
};

TEST_F(ReturnInASheet, ReturnOnTheFocusedCancelCancels) {
    NameSheet* shown = open();
    QSignalSpy rejected(shown, &QDialog::rejected);
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return shown->cancelButton()->hasFocus(); }));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(submitted, 0) << "Return pressed Create";
}

TEST_F(ReturnInASheet, ReturnInTheFieldPressesTheDefaultButton) {
    NameSheet* shown = open();
    QSignalSpy accepted(shown, &QDialog::accepted);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(accepted.count(), 1);
}

} // namespace
} // namespace orrindel::testing
