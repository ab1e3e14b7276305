#pragma once

#include "app/application/AppModel.h"
#include "app/model/RestoreConflict.h"
#include "app/moving/PendingMove.h"

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

namespace orrindel {

class WindowPresentations;

// The main window's confirmations of what the model has parked: a move or copy whose names
// the target already holds, a deletion of secrets, discarding unsaved edits before navigating,
// and restores that clash with what is there now (asked one at a time, in their order). Each
// dialog is made from the model's member and answered by one model operation.
namespace WindowConfirmations {

// Adds the four confirmations to the window's presentations.
void addTo(WindowPresentations& presentations);

// The dialogs themselves, parented to `window`; exposed for the gallery.
QMessageBox* moveClash(AppModel& model, const PendingMove& move, QWidget* window);
QMessageBox* deleteSecrets(AppModel& model, const std::vector<SecretSummary>& secrets,
                           QWidget* window);
QMessageBox* discardEdits(AppModel& model, const Navigation& destination, QWidget* window);
QMessageBox* restoreConflict(AppModel& model, QWidget* window);

// Their texts.
QString moveClashTitle(const PendingMove& move);
QString moveClashMessage(const PendingMove& move);
QString deleteTitle(const std::vector<SecretSummary>& secrets);
QString deleteMessage(const std::vector<SecretSummary>& secrets);
QString restoreConflictTitle(const RestoreConflict& conflict);
// The message of the first of the conflicts, naming the others that wait.
QString restoreConflictMessage(const std::vector<RestoreConflict>& conflicts);

} // namespace WindowConfirmations

} // namespace orrindel
