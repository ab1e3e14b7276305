#include "app/shell/views/QuitConfirmation.h"

#include "app/shell/views/CloseGuard.h"

#include <QMessageBox>

#include <memory>

namespace orrindel {

bool confirmQuit(AppModel& model, QWidget* parent) {
    std::unique_ptr<QMessageBox> alert(
        CloseGuard::discardAlert(model, QStringLiteral("Discard and Quit"), parent));
    alert->setWindowModality(Qt::ApplicationModal);
    alert->exec();
    QAbstractButton* chosen = alert->clickedButton();
    return chosen && alert->buttonRole(chosen) == QMessageBox::DestructiveRole;
}

} // namespace orrindel
