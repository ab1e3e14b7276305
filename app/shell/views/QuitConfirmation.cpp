#include "app/shell/views/QuitConfirmation.h"

#include "app/shell/views/CloseGuard.h"
#include "app/shell/views/WindowInFront.h"

#include <QMessageBox>
#include <QPointer>

namespace orrindel {

bool confirmQuit(AppModel& model) {
    // Over its window, as the other alerts; without one the screen's middle is where it goes. The
    // window takes the alert with it should it go while the alert is up.
    QPointer<QMessageBox> alert =
        CloseGuard::discardAlert(model, QStringLiteral("Discard and Quit"), windowInFront());
    alert->setWindowModality(Qt::ApplicationModal);
    alert->exec();
    if (!alert)
        return false;
    QAbstractButton* chosen = alert->clickedButton();
    const bool discard = chosen && alert->buttonRole(chosen) == QMessageBox::DestructiveRole;
    delete alert.data();
    return discard;
}

} // namespace orrindel
