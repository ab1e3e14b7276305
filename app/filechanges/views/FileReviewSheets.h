#pragma once

#include "app/common/WindowPresentations.h"

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace orrindel {

class FileChangesModel;

// The review of file changes as a window presents it, in three steps a window's presentations
// can take up one by one.

// What the main or setup window shows now: the identity of the PATH check's sheet or of the
// first pending edit; none while there is nothing, or while reviews belong to the settings
// window.
std::optional<QString> fileReviewRequest(const FileChangesModel& model);

// The sheet for the model's current review item (PathCheckSheet or FilePreviewSheet), wired to
// the model's operations; null when there is none. Marks the PATH check's sheet as on screen.
QDialog* makeFileReviewSheet(FileChangesModel& model, QWidget* window);

// Once a review sheet has gone: the PATH check's sheet is off screen, and the summary of a
// finished review moves into the window's alert.
void fileReviewSheetGone(FileChangesModel& model);

// The three steps as one presentation of the main or setup window.
WindowPresentations::Presentation fileReviewPresentation();

// The content of the settings window's File Changes tab.
QWidget* makeFileChangesTab(FileChangesModel& model, QWidget* parent);

} // namespace orrindel
