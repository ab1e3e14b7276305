#pragma once

#include "kit/Accent.h"

class QWidget;

// Values a widget inherits from its ancestors, like the accent in effect. A kit widget reads them
// when it paints, so setting one on a window recolours everything inside it.
namespace orrindel::kit {

// The accent set on the nearest ancestor (or the widget itself); the "system" preset when none.
Accent accentOf(const QWidget* widget);
// Sets the accent for the widget and everything inside it, and repaints them.
void setAccent(QWidget* widget, const Accent& accent);

// Whether the user asked for increased contrast (borders become stronger); false when unset.
bool increasedContrastOf(const QWidget* widget);
void setIncreasedContrast(QWidget* widget, bool on);

} // namespace orrindel::kit
