#pragma once

#include <QMessageBox>

namespace orrindel::kit {

// Sets an alert's icon and names its image for screen readers ("Warning", "Error",
// "Information", "Question"); Qt leaves the image without a name.
void setAlertIcon(QMessageBox* box, QMessageBox::Icon icon);

} // namespace orrindel::kit
