#pragma once

class QMessageBox;
class QWidget;

namespace orrindel {

class ExportModel;
class WindowPresentations;
struct PendingExampleReplace;

// What a window shows of the export flows: the open export as the Export sheet (its summary
// follows once the sheet has gone), and the question before a .env.example is written over a
// file or in place of one git still has.
void addExportPresentations(WindowPresentations& presentations);

// The question for a waiting .env.example write; confirming writes it.
QMessageBox* exampleReplaceQuestion(ExportModel& model, const PendingExampleReplace& pending,
                                    QWidget* window);

} // namespace orrindel
