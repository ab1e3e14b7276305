#pragma once

#include "app/filechanges/views/FileChangeRowDelegate.h"
#include "kit/ListView.h"

#include <QAccessible>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace orrindel {

// The File Changes list. Its rows are painted (FileChangeRowDelegate), never a widget per row,
// yet their buttons, "Undo" (or "Restore") and "Show in File Manager", are buttons for the
// keyboard as well: Tab and Shift+Tab step from one enabled button to the next and leave the
// list after the last, Up and Down go to the row above or below, Left and Right to the row's
// other button, Return and Space press the one in focus, and the delegate draws its focus ring.
// A screen reader finds each row as an item holding its two buttons (FileChangesAccessible).
class FileChangesListView : public kit::ListView {
    Q_OBJECT
  public:
    enum class Button { undo, show };
    struct Focus {
        int row = 0;
        Button button = Button::undo;
        friend bool operator==(const Focus&, const Focus&) = default;
    };

    // `undoEnabled`: whether the undo buttons take presses now.
    explicit FileChangesListView(std::function<bool()> undoEnabled, QWidget* parent = nullptr);
    ~FileChangesListView() override;

    // The button with the keyboard focus, while the list has it.
    std::optional<Focus> focusedButton() const;
    bool isButtonEnabled(int row, Button button) const;
    QString buttonTitle(int row, Button button) const;
    // Where the button is, in the viewport.
    QRect buttonRect(int row, Button button) const;
    // The row's path and what changed, as the row shows them in the width they have.
    FileChangeRowDelegate::Shown shownTexts(int row) const;
    // Gives the button the keyboard focus (and the list with it).
    void focusButton(int row, Button button);
    // Presses the button as a click does; nothing happens while it is disabled.
    void pressButton(int row, Button button);

    // The accessible row (`part` empty) or button of a row, made when first asked for and kept
    // until the rows change.
    QAccessibleInterface* accessiblePart(int row, std::optional<Button> part);

  signals:
    void undoPressed(int row);
    void showPressed(int row);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // How the delegate draws the row.
    QStyleOptionViewItem rowOption(const QModelIndex& index) const;
    // Every enabled button, row by row.
    std::vector<Focus> stops() const;
    void moveFocus(const Focus& focus);
    void moveRow(int row);
    void forgetAccessibleParts();

    std::function<bool()> undoEnabled_;
    std::optional<Focus> focus_;
    std::map<std::pair<int, int>, QAccessible::Id> accessibleParts_;
};

} // namespace orrindel
