/*
 * Asks the event loop to return 0; the call itself returns to its caller.
 */
#include "app/shell/EndApplication.h"

#include <QCoreApplication>

namespace orrindel {

void endApplication() {
    QCoreApplication::exit(0);
}

} // namespace orrindel
