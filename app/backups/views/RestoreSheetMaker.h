#pragma once

class QDialog;
class QWidget;

namespace orrindel {

class AppModel;

// The "Restore from Backup" sheet on a new, empty restore session, parented to `parent` and not
// yet shown (open it window-modal). Null when the model has no backup controller.
QDialog* makeBackupRestoreSheet(AppModel& model, QWidget* parent);

} // namespace orrindel
