#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace orrindel::kit {

// A tooltip that a screen reader does not hear. Qt offers a widget's tooltip as its accessible
// description; where the tooltip only says what the control's name says (an icon's "Reveal", a
// swatch's colour), a screen reader would read it twice.
class HoverTip : public QObject {
    Q_OBJECT
  public:
    // Shows `text` when the pointer rests on `widget`, in place of the widget's own tooltip,
    // which this clears; an empty text leaves the widget's own tooltip to show.
    static void set(QWidget* widget, const QString& text);
    // While there is a `reason` (why the control is off), it is the widget's tooltip, which a
    // screen reader hears too; otherwise `text` shows on hover only.
    static void set(QWidget* widget, const QString& text, const QString& reason);
    // What `set` gave `widget` last; empty when nothing.
    static QString of(const QWidget* widget);
    // What shows when the pointer rests on `widget`: the hover text, else its own tooltip.
    static QString shown(const QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit HoverTip(QWidget* widget);

    QString text_;
};

} // namespace orrindel::kit
