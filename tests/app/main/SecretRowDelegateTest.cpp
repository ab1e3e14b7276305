// A secret row paints its tags as the kit's chip line draws itself: the same chips, fitted the
// same way to the room the row gives them, with the count of those left out. One delegate paints
// every row of a list and keeps what it measured, so it must still do so after a row's tags, the
// list's width, its font or its palette change.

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

// One row of a list, with a note, and the option its delegate paints it with.
struct Row {
    Row(const QPalette& palette, const QStringList& tags) {
        view.setPalette(palette);
        auto* item = new QStandardItem(QStringLiteral("STRIPE_KEY"));
        item->setData(QStringLiteral("key"), SecretListModel::symbolRole);
        item->setData(tags, SecretListModel::tagsRole);
        item->setData(QStringLiteral("Primary database"), SecretListModel::detailRole);
        rows.appendRow(item);
        restyle();
    }

    QModelIndex index() const { return rows.index(0, 0); }
    QStringList tags() const { return index().data(SecretListModel::tagsRole).toStringList(); }
    void setTags(const QStringList& tags) {
        rows.item(0)->setData(tags, SecretListModel::tagsRole);
    }
    // The view's font and palette as the option carries them, in the same place.
    void restyle() {
        const QRect place = option.rect.isValid() ? option.rect : QRect(0, 0, 1000, 10);
        option = QStyleOptionViewItem();
        option.initFrom(&view);
        option.widget = &view;
        option.font = view.font();
        option.state = QStyle::State_Enabled;
        option.rect = place;
    }
    // Gives the tags `room` pixels and the row the height the delegate asks for.
    QRect giveTagsRoom(const SecretRowDelegate& delegate, int room) {
        option.rect.setWidth(1000);
        option.rect.setWidth(1000 - SecretRowDelegate::tagLineRect(option, index()).width() + room);
        option.rect.setHeight(delegate.sizeHint(option, index()).height());
        return SecretRowDelegate::tagLineRect(option, index());
    }
    // What `delegate` paints where the tags go.
    QImage paintedTags(const SecretRowDelegate& delegate) const {
        QImage row(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        row.fill(option.palette.color(QPalette::Base));
        {
            QPainter painter(&row);
            delegate.paint(&painter, option, index());
        }
        return row.copy(SecretRowDelegate::tagLineRect(option, index()));
    }

    QListView view;
    QStandardItemModel rows;
    QStyleOptionViewItem option;
};

// The chip line in the row's font and palette, showing `shown` chips: the width that takes.
int chipLineRoom(const Row& row, int shown) {
    kit::ChipLine line(row.tags(), QStringLiteral("Tags"));
    line.setFont(row.option.font);
    return widthShowing(line, shown);
}

// The chip line drawn in the row's font and palette at `size`.
QImage chipLineImage(const Row& row, const QSize& size) {
    kit::ChipLine line(row.tags(), QStringLiteral("Tags"));
    line.setFont(row.option.font);
    line.setPalette(row.option.palette);
    line.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(row.option.palette.color(QPalette::Base));
    line.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

class SecretRowTags : public ::testing::TestWithParam<bool> {};

TEST_P(SecretRowTags, ArePaintedAsTheChipLineInTheRoomTheRowGivesIt) {
    Row row(GetParam() ? darkPalette() : lightPalette(), kSevenTags);
    SecretRowDelegate delegate;
    // A row just wide enough for three of the seven tags and "+4".
    const int room = chipLineRoom(row, 3);
    ASSERT_GT(room, 0);
    const QRect tags = row.giveTagsRoom(delegate, room);
    ASSERT_EQ(tags.width(), room);
    EXPECT_LE(tags.bottom(), row.option.rect.bottom()) << "the row's height holds its tags";

    kit::ChipLine line(kSevenTags, QStringLiteral("Tags"));
    line.setFont(row.option.font);
    line.resize(tags.size());
    ASSERT_EQ(line.visibleCount(), 3);
    ASSERT_EQ(line.countText(), "+4");
    const QImage expected = chipLineImage(row, tags.size());
    QImage blank(tags.size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(row.option.palette.color(QPalette::Base));
    ASSERT_NE(expected, blank) << "the chip line drew nothing";

    EXPECT_EQ(row.paintedTags(delegate), expected);
}

INSTANTIATE_TEST_SUITE_P(Appearances, SecretRowTags, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Dark" : "Light");
                         });

TEST(SecretRowTagsFollow, TheRowsTagsTheListsWidthItsFontAndItsPalette) {
    Row row(lightPalette(), kSevenTags);
    // One delegate throughout, as a list keeps it; each step paints once more with what changed.
    SecretRowDelegate delegate;
    const auto paintsAsTheChipLine = [&](const char* step) {
        row.option.rect.setHeight(delegate.sizeHint(row.option, row.index()).height());
        const QRect tags = SecretRowDelegate::tagLineRect(row.option, row.index());
        EXPECT_LE(tags.bottom(), row.option.rect.bottom()) << step;
        EXPECT_EQ(row.paintedTags(delegate), chipLineImage(row, tags.size())) << step;
    };
    const auto roomFor = [&](int shown) {
        const int room = chipLineRoom(row, shown);
        ASSERT_GT(room, 0);
        ASSERT_EQ(row.giveTagsRoom(delegate, room).width(), room);
    };

    roomFor(3);
    paintsAsTheChipLine("three of seven");
    roomFor(5);
    paintsAsTheChipLine("five of seven: a wider list");
    row.setTags({"staging", "ops", "legacy-billing", "payments", "eu", "shared-db"});
    paintsAsTheChipLine("the secret's tags changed, at the same width");
    roomFor(2);
    paintsAsTheChipLine("two of the new tags");
    QFont larger = row.view.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.6);
    row.view.setFont(larger);
    row.restyle();
    paintsAsTheChipLine("a larger font, at the same width");
    roomFor(2);
    paintsAsTheChipLine("two in the larger font");
    row.view.setPalette(darkPalette());
    row.restyle();
    paintsAsTheChipLine("dark");
}

} // namespace
} // namespace orrindel::testing
