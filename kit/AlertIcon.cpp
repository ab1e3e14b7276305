#include "kit/AlertIcon.h"

#include <QLabel>

namespace orrindel::kit {

namespace {

QString iconName(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Warning:
        return QStringLiteral("Warning");
    case QMessageBox::Critical:
        return QStringLiteral("Error");
    case QMessageBox::Information:
        return QStringLiteral("Information");
    case QMessageBox::Question:
        return QStringLiteral("Question");
    case QMessageBox::NoIcon:
        break;
    }
    return {};
}

} // namespace

void setAlertIcon(QMessageBox* box, QMessageBox::Icon icon) {
    box->setIcon(icon);
    // The image is the box's one label that shows a picture and no text.
    for (auto* label : box->findChildren<QLabel*>())
        if (label->text().isEmpty() && !label->pixmap().isNull())
            label->setAccessibleName(iconName(icon));
}

} // namespace orrindel::kit
