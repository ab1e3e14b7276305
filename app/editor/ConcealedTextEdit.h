#pragma once

#include "kit/GrowingTextEdit.h"

#include <functional>

namespace orrindel {

// A text editor for secret values. Its text never reaches the clipboard or the selection buffer
// by itself: Copy and Cut hand the selected text to `copy` (the concealed clipboard, which clears
// it again), and a selection or a drag carries nothing.
class ConcealedTextEdit : public kit::GrowingTextEdit {
    Q_OBJECT
  public:
    using Copy = std::function<void(const QString& text)>;

    explicit ConcealedTextEdit(Copy copy, QWidget* parent = nullptr);
    // The read-only view of a revealed value, in the editor and in Recently Deleted: selectable
    // with the mouse and the keyboard, in `font`, without frame, margin or background, and named
    // "Value".
    static ConcealedTextEdit* revealedValueView(Copy copy, const QFont& font);

    // Copies the selected text concealed; nothing without a selection.
    void copySelection();

    // Stand in for the plain editor's functions of these names, which would put the text on the
    // clipboard in the clear; the Edit menu calls these on a secret value's editor.
    void copy() { copySelection(); }
    // Copies the selection concealed and removes it; nothing while the editor is read-only.
    void cut();
    // The same for the text between two positions, as assistive software asks for it; the
    // selection stays as it was. Positions outside the text are clamped to it.
    void copyRange(int start, int end);
    void cutRange(int start, int end);

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Copy copy_;
};

} // namespace orrindel
