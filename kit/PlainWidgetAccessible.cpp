#include "kit/PlainWidgetAccessible.h"

#include "kit/OnScreen.h"

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QWidget>

namespace orrindel::kit {

namespace {

// A child widget that shows although its window shows none of it.
bool clippedAway(const QAccessibleInterface* child) {
    const auto* widget = qobject_cast<const QWidget*>(child->object());
    return widget && widget->isVisible() && shownPart(widget).isEmpty();
}

class PlainWidgetAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    // A window of its own is a frame to a screen reader, which announces its title as it becomes
    // active; a widget that holds a choice of buttons is a group, heard by its name as the focus
    // enters it; any other container inside a window is a filler. Asked each time: a widget that
    // was made on its own, and described then, is put in a window later.
    QAccessible::Role role() const override {
        if (widget()->isWindow())
            return QAccessible::Window;
        if (widget()->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
            return QAccessible::Grouping;
        return QAccessibleWidget::role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The widget's focus is its proxy's, and the proxy reports it.
        if (widget()->focusProxy())
            state.focused = false;
        if (!state.invisible && shownPart(widget()).isEmpty())
            state.offscreen = true;
        return state;
    }

    // Qt describes the children; only those the window shows something of are offered. Qt's own
    // descriptions of labels, buttons and fields can't be told they are off screen, so leaving
    // them out is the way not to offer them as showing.
    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> shown = shownChildren();
        return index >= 0 && index < shown.size() ? shown.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(shownChildren().indexOf(child));
    }

  private:
    QList<QAccessibleInterface*> shownChildren() const {
        QList<QAccessibleInterface*> shown;
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i)
            if (QAccessibleInterface* child = QAccessibleWidget::child(i);
                child && !clippedAway(child))
                shown.append(child);
        return shown;
    }
};

// Qt's and the kit's own controls are asked about under their own class names first; this answers
// for what reaches the plain widget's name, for a stack of pages (a container like any other: Qt
// offers it as a layered pane, which a screen reader names before everything inside it), for a
// dialog's button box (a group that hands its focus to its default button) and for a splitter's
// handle (the line between two columns).
QAccessibleInterface* plainWidgetFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QWidget") || className == QLatin1String("QStackedWidget"))
        return new PlainWidgetAccessible(widget);
    if (className == QLatin1String("QDialogButtonBox"))
        return new PlainWidgetAccessible(widget, QAccessible::Grouping);
    if (className == QLatin1String("QSplitterHandle"))
        return new PlainWidgetAccessible(widget, QAccessible::Separator);
    return nullptr;
}

} // namespace

void installPlainWidgetAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(plainWidgetFactory);
}

} // namespace orrindel::kit
