// A field's box on the display: Tab into the field thickens its border in the accent without
// changing its size, and Tab out thins it again.

#include "kit/Accent.h"
#include "kit/DynamicColor.h"
#include "kit/Environment.h"
#include "kit/FieldBox.h"
#include "kit/SemanticColor.h"
#include "tests/keyboard/Keys.h"
#include "tests/kit/Palettes.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

TEST(FieldBoxFocus, FocusThickensTheBorderInTheAccentWithoutResizing) {
    QWidget window;
    window.setPalette(lightPalette());
    kit::setAccent(&window, kit::Accent::ember());
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* other = new QLineEdit;
    kit::FieldBox* box = kit::fieldBox(edit);
    layout->addWidget(box);
    layout->addWidget(other);
    other->setFocus();
    window.show();
    ASSERT_TRUE(becomesActive(&window));
    ASSERT_TRUE(eventually([&] { return other->hasFocus(); }));
    const QSize before = box->size();
    EXPECT_EQ(box->borderWidth(), 1);
    EXPECT_EQ(box->borderColor(), kit::SemanticColor::separator(box->palette()));
    pressKey(Qt::Key_Backtab);
    ASSERT_TRUE(eventually([&] { return edit->hasFocus(); }));
    EXPECT_EQ(box->borderWidth(), 2);
    EXPECT_EQ(kit::hexRGB(box->borderColor()), 0xB4500Eu);
    EXPECT_EQ(box->size(), before);
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return !edit->hasFocus(); }));
    EXPECT_EQ(box->borderWidth(), 1);
}

} // namespace
} // namespace orrindel::testing
