/*
 * Replaces Qt's accessible object for the kit's non-editable combo boxes. The factory recognises
 * the box by class name and wraps it; the wrapper then answers as a widget with a name, value,
 * child and actions, and as a read-only text. It stores no copy of the value: each answer is read
 * from the box when asked, so it can't go stale.
 */
#include "kit/ComboBoxAccessible.h"

#include "kit/ScreenReaderEvents.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

#include <algorithm>

namespace orrindel::kit {

namespace {

// One object serves two interfaces: the widget one Qt holds, and the text one it gets through
// interface_cast().
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // The cast holds because the constructor takes nothing but a QComboBox.
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return box()->accessibleName().isEmpty() ? box()->currentText()
                                                     : box()->accessibleName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    int childCount() const override { return 1; }
    // The view exists even before the popup has been opened, because view() creates it on demand.
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compares the underlying objects, not the interface pointers.
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    // Both actions do the same: they toggle the popup. Other names are ignored.
    void doAction(const QString& name) override {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The chosen text, read only: no caret, no selection.
    QString text(int startOffset, int endOffset) const override {
        const QString value = box()->currentText();
        // Out-of-range offsets are clamped and a negative end means the end of the text. For
        // "Green", (1, 3) gives "re", (2, -1) gives "een", and (4, 2) gives an empty string, as
        // the end can't fall before the start.
        const int start = std::clamp(startOffset, 0, static_cast<int>(value.size()));
        const int end = endOffset < 0
                            ? static_cast<int>(value.size())
                            : std::clamp(endOffset, start, static_cast<int>(value.size()));
        return value.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(box()->currentText().size()); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        // Qt's own answer never comes for a word or a sentence at the end of the text: nothing
        // starts there.
        const bool atEnd = offset == -1 || offset >= characterCount();
        // For a five-letter text, offsets -1 and 5 both count as the end. Other boundaries there
        // still go to Qt's implementation.
        if (atEnd &&
            (boundary == QAccessible::WordBoundary || boundary == QAccessible::SentenceBoundary)) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
    }
    int cursorPosition() const override { return 0; }
    // The setters here do nothing, which keeps the text read only.
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = std::clamp(offset, 0, characterCount());
        return {};
    }
};

// Qt tries the factories with the object's class name and then with those of its base classes, so
// a derived box arrives here under the kit's name as well.
QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("orrindel::kit::ElidedComboBox") || !object ||
        !object->isWidgetType())
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    // Editable boxes get null, which leaves them to Qt's own accessible object, since this one
    // reports no caret and refuses edits.
    return box && !box->isEditable() ? new ComboBoxAccessible(box) : nullptr;
}

} // namespace

void installComboBoxAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(comboBoxFactory);
    installScreenReaderEvents();
}

} // namespace orrindel::kit
