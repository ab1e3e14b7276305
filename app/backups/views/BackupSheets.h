#pragma once

class QDialog;
class QWidget;

namespace orrindel {

class AppModel;

// The backup sheets that the main and setup windows show when the model asks for them: both
// report typed input to the main window and refresh the onboarding snapshot once done. Null
// when the model has no backup controller.
QDialog* makeTurnOnBackupsSheet(AppModel& model, QWidget* window);
QDialog* makeConfirmBackupPasswordSheet(AppModel& model, QWidget* window);

// The content of the settings window's Backups tab; an empty widget without a controller.
QWidget* makeBackupsTab(AppModel& model, QWidget* parent);

} // namespace orrindel
