#pragma once

class QDialog;
class QWidget;

namespace orrindel {

class AppModel;

// The Import sheet that the main and setup windows show while the model asks for it, on the
// import's project and file. It follows the loaded projects and secrets, and reports typed
// input while its session holds some.
QDialog* makeImportSheet(AppModel& model, QWidget* window);

} // namespace orrindel
