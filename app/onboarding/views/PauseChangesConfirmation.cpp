/*
 * Builds the alert but does not show it: the caller opens the returned box. The box deletes itself
 * once closed, so a pointer kept to it has to be one that notices, such as a QPointer.
 */
#include "app/onboarding/views/PauseChangesConfirmation.h"

#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"

#include <QMessageBox>
#include <QPushButton>

namespace orrindel {

QMessageBox* pauseChangesConfirmation(QWidget* parent, std::function<void()> pause) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    kit::setAlertIcon(box, QMessageBox::Information);
    box->setText(QStringLiteral("This pauses changes on this computer until your secrets arrive."));
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    QPushButton* confirm = box->addButton(QStringLiteral("Pause Changes"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(confirm);
    // Only this button runs the callback; Cancel and Escape just close the box.
    QObject::connect(confirm, &QPushButton::clicked, box, std::move(pause));
    return box;
}

} // namespace orrindel
