#pragma once

#include <QMargins>
#include <QWidget>

namespace orrindel::kit {

// A rounded box around a text field or editor: the field's background, and a border that turns
// into the kit's 2-pixel focus ring while the field has keyboard focus. The border is drawn
// inside the box, so focus never changes its size.
class FieldBox : public QWidget {
    Q_OBJECT
  public:
    // Single-line fields: 8 pixels on every edge.
    static QMargins fieldInsets() { return {8, 8, 8, 8}; }
    // Multi-line editors: 5 pixels above and below.
    static QMargins editorInsets() { return {0, 5, 0, 5}; }
    // From the top of a boxed editor to the baseline of its first line: the monospaced font's
    // ascent plus the editor's top inset. Labels beside an editor align on it.
    static double monospacedAscenderInset();

    // Puts `field` in a box; a QLineEdit loses its own frame, a text editor its own background.
    FieldBox(QWidget* field, QMargins insets, QWidget* parent = nullptr);

    QWidget* field() const { return field_; }
    bool focused() const;
    QColor borderColor() const;
    int borderWidth() const { return focused() ? 2 : 1; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* field_;
};

// The usual two boxes.
FieldBox* fieldBox(QWidget* field, QWidget* parent = nullptr);
FieldBox* editorFieldBox(QWidget* editor, QWidget* parent = nullptr);

} // namespace orrindel::kit
