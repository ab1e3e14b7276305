#pragma once

#include <QString>
#include <QUrl>

namespace orrindel {

// The "mailto" link of "Contact Support…": subject "Orrindel", and a body that starts with two
// empty lines for the user's words, then "Orrindel <version>, <system>".
QUrl supportMailURL(const QString& version, const QString& system);

// What the window says when no mail app took the link.
QString noMailAppText();

// The running system as people name it, for example "Debian GNU/Linux 12 (bookworm)".
QString systemVersionText();

} // namespace orrindel
