#pragma once

#include <QPlainTextEdit>

namespace orrindel::kit {

// A multi-line text editor that wraps its lines at the editor's width, at a word boundary where a
// line has one and anywhere in a word longer than the line, so it never scrolls sideways. Given a
// range of lines, it is as tall as its text's lines at the width its layout gives it, between the
// fewest and the most; beyond the most it scrolls up and down.
//
// Its height is worked out from its text and the width asked about, not from the lines its own
// document last laid out: those lag behind a change of width, and a height taken from them moved
// the editor's scroll bars and the width again, without end.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit GrowingTextEdit(QWidget* parent = nullptr);

    // Grows from `fewest` to `most` lines with its text.
    void setLineRange(int fewest, int most);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool grows() const { return most_ > 0; }
    // The lines of the text when its editor is `width` wide, counted up to `most_ + 1`, and the
    // height of those it shows.
    struct Lines {
        int count = 0;
        qreal height = 0;
    };
    Lines linesAt(int width) const;
    int heightOf(const Lines& lines) const;
    // Shows the vertical scroll bar only while the text has more lines than the editor shows.
    void placeScrollBar();
    void textChanged();

    int fewest_ = 0;
    int most_ = 0;
};

} // namespace orrindel::kit
