// The window's alerts as a screen reader meets them: the information icon, named, where an alert
// shows its icon, and no empty, unnamed part before the title.

#include "app/common/WindowPresentations.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orrindel::testing {
namespace {

TEST(WindowAlert, ShowsTheNamedInformationIconAndStartsWithWhatItShows) {
    const std::pair<QString, QString> alerts[] = {
        {QStringLiteral("kelto installed"),
         QStringLiteral("kelto now runs in new terminals.\n\nFor Tab completion, load the output "
                        "of `kelto completion bash` in your shell's setup.")},
        {QStringLiteral("Exported 1 key"),
         QStringLiteral("~/web/.env holds them in plain text. Delete it when you no longer need "
                        "it.")},
        {QString(), QStringLiteral("Something went wrong.")},
    };
    for (const auto& [title, message] : alerts) {
        SCOPED_TRACE(title.toStdString());
        std::unique_ptr<QMessageBox> box(WindowPresentations::alertFor(title, message, nullptr));
        box->show();
        QApplication::processEvents();
        for (const std::string& gap : accessibilityGaps(box.get()))
            ADD_FAILURE() << gap;

        EXPECT_EQ(shownIconNames(box.get()), std::vector<std::string>{"Information"});
        if (const auto unnamed = unnamedStart(box.get()))
            ADD_FAILURE() << "the alert: " << *unnamed;
    }
}

} // namespace
} // namespace orrindel::testing
