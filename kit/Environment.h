#pragma once

#include "kit/Accent.h"

#include <QEvent>

class QWidget;

// Values a widget inherits from its ancestors, like the accent in effect. A kit widget reads them
// when it paints, so setting one on a window recolours everything inside it.
namespace orrindel::kit {

// The accent set on the nearest ancestor (or the widget itself); the "system" preset when none.
Accent accentOf(const QWidget* widget);
// Sets the accent for the widget and everything inside it, repaints them, and sends each of them
// an event of type accentChangeEvent() (for widgets that keep state that follows the accent).
void setAccent(QWidget* widget, const Accent& accent);
QEvent::Type accentChangeEvent();

// Whether the user asked for increased contrast (borders become stronger); false when unset.
bool increasedContrastOf(const QWidget* widget);
void setIncreasedContrast(QWidget* widget, bool on);

} // namespace orrindel::kit
