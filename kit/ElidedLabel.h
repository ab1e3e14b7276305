#pragma once

#include <QLabel>

namespace orrindel::kit {

// A one-line label that shortens its text when it is too narrow (in the middle unless told
// otherwise); the whole text stays in the tooltip and the accessible name. Selectable when asked
// to, so a path can still be copied. It takes the width its layout gives it and never asks for
// more, so a long text never widens its window.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QString text, QWidget* parent = nullptr);
    ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    QString fullText() const { return full_; }
    void setFullText(const QString& text);
    // Lets the text wrap onto up to `count` lines (breaking a word too long for a line); the
    // last line is the one shortened. One line unless told.
    void setMaximumLineCount(int count);
    // Lets the text wrap at spaces onto as many lines as it needs; only a word too wide for a
    // whole line (a long name) is shortened, in the middle, so a sentence stays whole around it.
    void wrapAtSpaces();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void elide();
    int shownWidth() const;
    struct Shown {
        QStringList lines;
        bool shortened = false;
    };
    // The text as shown in `width`, one string per line.
    Shown shownIn(int width) const;

    QString full_;
    Qt::TextElideMode mode_ = Qt::ElideMiddle;
    int maximumLines_ = 1;
    bool wrapsAtSpaces_ = false;
};

} // namespace orrindel::kit
