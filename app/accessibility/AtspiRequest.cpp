/*
 * Completes a short error name: "InvalidArgs" becomes "org.freedesktop.DBus.Error.InvalidArgs".
 */
#include "app/accessibility/AtspiRequest.h"

namespace orrindel::atspi {

Refusal refusal(QLatin1StringView error, const QString& message) {
    return {QLatin1StringView("org.freedesktop.DBus.Error.") + error, message};
}

} // namespace orrindel::atspi
