#pragma once

// What the secret detail's files share: its icon button and how it fills its text editors.

#include "kit/PlainToolButton.h"
#include "kit/Symbol.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>

#include <algorithm>

namespace orrindel::secretdetail {

// An icon button whose symbol follows the appearance: it is drawn in the colour of the moment.
class SymbolButton : public kit::PlainToolButton {
  public:
    void setSymbol(const QString& name) {
        if (name == symbol_)
            return;
        symbol_ = name;
        drawnIn_ = QColor();
        update();
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        const QColor color = palette().color(QPalette::ButtonText);
        if (color != drawnIn_) {
            drawnIn_ = color;
            setIcon(QIcon(kit::symbolPixmap(symbol_, 16, color, devicePixelRatioF())));
        }
        kit::PlainToolButton::paintEvent(event);
    }

  private:
    QString symbol_;
    QColor drawnIn_;
};

// Sets the editor's text without telling its listeners, and only when it differs.
inline void setTextIfChanged(QPlainTextEdit* editor, const QString& text) {
    if (editor->toPlainText() == text)
        return;
    const QSignalBlocker block(editor);
    editor->setPlainText(text);
}

} // namespace orrindel::secretdetail
