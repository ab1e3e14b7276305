// A secret row paints its tags as the kit's chip line draws itself: the same chips, fitted the
// same way to the room the row gives them, with the count of those left out.

#include "app/main/SecretRowDelegate.h"
#include "app/main/SecretListModel.h"
#include "kit/ChipLine.h"
#include "tests/kit/Palettes.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

const QStringList kSevenTags{"api",     "prod",   "billing",    "eu-west",
                             "rotated", "mobile", "third-party"};

// The narrowest width in which `line` shows `shown` chips.
int widthShowing(const kit::ChipLine& line, int shown) {
    for (int width = 1; width < 3000; ++width)
        if (line.fittingCount(width) == shown)
            return width;
    return -1;
}

class SecretRowTags : public ::testing::TestWithParam<bool> {};

TEST_P(SecretRowTags, ArePaintedAsTheChipLineInTheRoomTheRowGivesIt) {
    QListView view;
    view.setPalette(GetParam() ? darkPalette() : lightPalette());
    QStandardItemModel rows;
    auto* item = new QStandardItem(QStringLiteral("STRIPE_KEY"));
    item->setData(QStringLiteral("key"), SecretListModel::symbolRole);
    item->setData(kSevenTags, SecretListModel::tagsRole);
    item->setData(QStringLiteral("Primary database"), SecretListModel::detailRole);
    rows.appendRow(item);
    const QModelIndex index = rows.index(0, 0);
    SecretRowDelegate delegate;

    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.state = QStyle::State_Enabled;
    option.rect = QRect(0, 0, 1000, 10);
    kit::ChipLine line(kSevenTags, QStringLiteral("Tags"));
    line.setFont(option.font);
    line.setPalette(option.palette);
    // A row just wide enough for three of the seven tags and "+4".
    const int room = widthShowing(line, 3);
    ASSERT_GT(room, 0);
    option.rect.setWidth(1000 - SecretRowDelegate::tagLineRect(option, index).width() + room);
    option.rect.setHeight(delegate.sizeHint(option, index).height());
    const QRect tags = SecretRowDelegate::tagLineRect(option, index);
    ASSERT_EQ(tags.width(), room);
    EXPECT_LE(tags.bottom(), option.rect.bottom()) << "the row's height holds its tags";

    line.resize(tags.size());
    ASSERT_EQ(line.visibleCount(), 3);
    ASSERT_EQ(line.countText(), "+4");
    const QColor base = option.palette.color(QPalette::Base);
    QImage expected(tags.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(base);
    line.render(&expected, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage blank(tags.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(base);
    ASSERT_NE(expected, blank) << "the chip line drew nothing";

    QImage row(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    row.fill(base);
    {
        QPainter painter(&row);
        delegate.paint(&painter, option, index);
    }
    EXPECT_EQ(row.copy(tags), expected);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SecretRowTags, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Dark" : "Light");
                         });

} // namespace
} // namespace orrindel::testing
