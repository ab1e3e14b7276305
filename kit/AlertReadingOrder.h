#pragma once

class QMessageBox;

namespace orrindel::kit {

// Makes a screen reader meet the alert's parts in the order they show: its text and its message
// (which Qt makes after the buttons), then the buttons. Holds whenever the alert shows, whatever
// texts it is given after this call.
void readInScreenOrder(QMessageBox* box);

} // namespace orrindel::kit
