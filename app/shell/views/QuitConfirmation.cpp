#include "app/shell/views/QuitConfirmation.h"

#include "app/model/AppModel.h"

#include <QMessageBox>
#include <QPushButton>

namespace orrindel {

bool confirmQuit(AppModel& model, QWidget* parent) {
    QMessageBox alert(parent);
    alert.setIcon(QMessageBox::Warning);
    alert.setWindowModality(Qt::ApplicationModal);
    if (model.detailHasUnsavedChanges()) {
        alert.setText(QString::fromStdString(model.discardPromptTitle()));
        alert.setInformativeText(QStringLiteral("Your edits have not been saved."));
    } else {
        alert.setText(QStringLiteral("Discard what you entered?"));
        alert.setInformativeText(
            QStringLiteral("The open sheet has input that has not been saved."));
    }
    QPushButton* keep = alert.addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    QPushButton* discard =
        alert.addButton(QStringLiteral("Discard and Quit"), QMessageBox::DestructiveRole);
    alert.setDefaultButton(keep);
    alert.setEscapeButton(keep);
    alert.exec();
    return alert.clickedButton() == discard;
}

} // namespace orrindel
