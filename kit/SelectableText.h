#pragma once

#include <QTextEdit>

namespace orrindel::kit {

// Read-only text that a keyboard user reaches: a Tab stop whose text is selected with keys
// (Ctrl+A, Shift and the arrows) and copied with Ctrl+C, and that a screen reader reads as
// read-only text. It wraps anywhere, so a long word never runs out of it, and is as tall as its
// lines; held lower (setMaximumHeight), it scrolls. Keys it has no use for, Return and Escape
// among them, go on to its window. A FieldBox around it gives it its box and its mark of the
// focus.
class SelectableText : public QTextEdit {
    Q_OBJECT
  public:
    explicit SelectableText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }
    // The height of `lines` lines of its font.
    int heightOfLines(int lines) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace orrindel::kit
