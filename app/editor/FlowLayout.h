#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace orrindel {

// Places its widgets left to right and starts a new line when the next one would not fit the
// width. Every child keeps its ideal size: a child wider than the width starts a line of its own
// and sticks out, it is never squeezed. Used for rows of tag chips.
class FlowLayout : public QLayout {
  public:
    struct Line {
        std::vector<int> indices;
        double width = 0;
        double height = 0;
    };

    FlowLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    double itemSpacing() const { return spacing_; }
    double lineSpacing() const { return lineSpacing_; }

    // Removes and deletes every item and its widget.
    void clear();

    // The layout's arithmetic, on ideal sizes.
    static std::vector<Line> breakLines(const std::vector<QSizeF>& sizes, double maxWidth,
                                        double spacing);
    // Without a width all children share one line.
    static QSizeF sizeThatFits(const std::vector<QSizeF>& sizes, std::optional<double> width,
                               double spacing, double lineSpacing);
    // The top-left corner of each child within `bounds`.
    static std::vector<QPointF> place(const std::vector<QSizeF>& sizes, const QRectF& bounds,
                                      double spacing, double lineSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

  private:
    // The shown items and their ideal sizes.
    std::vector<QLayoutItem*> shownItems() const;
    static std::vector<QSizeF> idealSizes(const std::vector<QLayoutItem*>& items);

    double spacing_;
    double lineSpacing_;
    QList<QLayoutItem*> items_;
};

} // namespace orrindel
