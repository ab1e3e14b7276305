// The selection of the main window's three lists: each list's delegate fills a selected row's
// inset shape with the accent's fill at 20 %, in light and in dark, and leaves the row's edges.

#include "app/main/SecretRowDelegate.h"
#include "app/main/SidebarListModel.h"
#include "app/main/SidebarRowDelegate.h"
#include "app/main/TrashRowDelegate.h"
#include "kit/Accent.h"
#include "kit/Environment.h"
#include "tests/kit/Palettes.h"

#include <QImage>
#include <QListView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace orrindel::testing {
namespace {

// Shows three rows in a real QListView, selects the middle one and samples two pixels of the
// grabbed viewport. Each HighlightCase brings a factory for the delegate to install and says which
// palette to use, so one test body serves the six pairings of delegate and appearance. The
// expected colour is not read from the delegate: over() blends it from the accent's fill and the
// palette's own base.
struct HighlightCase {
    const char* name;
    std::function<QAbstractItemDelegate*(QObject*)> delegate;
    bool dark;
    friend void PrintTo(const HighlightCase& row, std::ostream* out) { *out << row.name; }
};

// Blends each channel separately, for an opaque colour beneath. Over a white base at 0.2, the red
// B4 (180) gives 0.2 * 180 + 0.8 * 255 = 240. QColor ignores the alpha bits of a QRgb, so a plain
// six-digit hex counts as opaque here.
QColor over(std::uint32_t hex, double opacity, const QColor& under) {
    const QColor colour{QRgb(hex)};
    return QColor::fromRgbF(colour.redF() * opacity + under.redF() * (1 - opacity),
                            colour.greenF() * opacity + under.greenF() * (1 - opacity),
                            colour.blueF() * opacity + under.blueF() * (1 - opacity));
}

class RowHighlightOfTheLists : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(RowHighlightOfTheLists, FillsTheSelectedRowWithTheAccentFillAtOneFifth) {
    const HighlightCase& list = GetParam();
    QListView view;
    view.setPalette(list.dark ? darkPalette() : lightPalette());
    kit::setAccent(&view, kit::Accent::ember());
    QStandardItemModel rows;
    for (const char* text : {"one", "two", "three"}) {
        auto* item = new QStandardItem(QString::fromLatin1(text));
        // Every delegate gets rows with a sidebar kind, so the same model serves all the cases.
        item->setData(static_cast<int>(SidebarListModel::RowKind::project),
                      SidebarListModel::kindRole);
        rows.appendRow(item);
    }
    view.setModel(&rows);
    view.setItemDelegate(list.delegate(&view));
    view.resize(300, 300);
    view.show();
    // The current row is cleared first and the selection set through the selection model, which
    // does not move the current row. The pixels then show a row that is selected without being
    // current.
    view.setCurrentIndex(QModelIndex());
    view.selectionModel()->select(rows.index(1, 0), QItemSelectionModel::ClearAndSelect);

    const QRect row = view.visualRect(rows.index(1, 0));
    const QImage image = view.viewport()->grab().toImage();
    const QColor base = view.palette().color(QPalette::Base);
    // Both samples lie on one line near the row's bottom, so only their x differs: 4 pixels in
    // from the left must still be the base, 14 in from the right must be filled.
    const int y = row.bottom() - 2;
    EXPECT_EQ(image.pixelColor(row.left() + 4, y), base) << "the edges stay clear";
    const QColor inside = image.pixelColor(row.right() - 14, y);
    // Ember's fill: #B4500E in light, #B95C1F in dark.
    const QColor expected = over(list.dark ? 0xB95C1F : 0xB4500E, 0.2, base);
    // A difference of 2 per channel is allowed for rounding, as the painted blend ends in whole
    // 8-bit values.
    EXPECT_NEAR(inside.red(), expected.red(), 2);
    EXPECT_NEAR(inside.green(), expected.green(), 2);
    EXPECT_NEAR(inside.blue(), expected.blue(), 2);
}

// The view is passed as parent and so deletes the delegate; setItemDelegate() takes no ownership.
QAbstractItemDelegate* secretRows(QObject* parent) {
    return new SecretRowDelegate(parent);
}
QAbstractItemDelegate* sidebarRows(QObject* parent) {
    return new SidebarRowDelegate(parent);
}
QAbstractItemDelegate* trashRows(QObject* parent) {
    return new TrashRowDelegate(parent);
}

INSTANTIATE_TEST_SUITE_P(Lists, RowHighlightOfTheLists,
                         ::testing::Values(HighlightCase{"SecretsLight", secretRows, false},
                                           HighlightCase{"SecretsDark", secretRows, true},
                                           HighlightCase{"SidebarLight", sidebarRows, false},
                                           HighlightCase{"SidebarDark", sidebarRows, true},
                                           HighlightCase{"RecentlyDeletedLight", trashRows, false},
                                           HighlightCase{"RecentlyDeletedDark", trashRows, true}),
                         [](const ::testing::TestParamInfo<HighlightCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orrindel::testing
