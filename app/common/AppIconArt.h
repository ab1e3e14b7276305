#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace orrindel {

// The application's bundled icon images, looked up by name ("DockIcon-ember-dark").
// A name the application does not ship gives a null icon.
QIcon bundledImage(const QString& name);
// The application's own icon, shown while the default design is chosen.
QIcon applicationOwnIcon();
// Whether the widget paints in the dark appearance.
bool paintsDark(const QWidget* widget);

} // namespace orrindel
