// The window's alerts as a screen reader meets them: the information icon, named, where an alert
// shows its icon, and no empty, unnamed part before the title.

#include "app/common/WindowPresentations.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>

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

        int icons = 0;
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible() && !label->pixmap().isNull()) {
                ++icons;
                EXPECT_EQ(accessibleName(label), QStringLiteral("Information"));
            }
        EXPECT_EQ(icons, 1);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box.get());
        ASSERT_TRUE(accessible);
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* child = accessible->child(i);
            ASSERT_TRUE(child);
            if (child->state().invisible)
                continue;
            EXPECT_FALSE(child->text(QAccessible::Name).isEmpty())
                << "the alert starts with an unnamed part of role " << child->role();
            break;
        }
    }
}

} // namespace
} // namespace orrindel::testing
