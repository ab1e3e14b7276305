/*
 * Builds the window's questions about moving, deleting, discarding edits and restoring, and
 * describes to WindowPresentations when each is due. A presentation's `request` turns pending
 * state in the model into an identity string, or none when there is nothing to ask; `make` builds
 * the dialog from that same state, and `dismissed` clears it, except for restore conflicts, which
 * are removed by their answers. Dialogs therefore copy what their buttons need, since the pending
 * state may be gone when an answer runs. Move and delete run their answers through `later`;
 * discard and restore call the model straight from the click.
 */
#include "app/main/WindowConfirmations.h"

#include "app/common/WindowPresentations.h"
#include "app/deleting/DeletionModel.h"
#include "app/model/ShownText.h"
#include "app/moving/MovingModel.h"
#include "app/selection/SelectionModel.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"
#include "kit/CorvoButtonStyle.h"

#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace orrindel::WindowConfirmations {

namespace {

using Presentation = WindowPresentations::Presentation;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Makes the frame the questions share: title, explanation and warning icon, but no buttons. The
// window owns the box as its parent. Plain text format keeps a name that looks like markup from
// being rendered as such.
QMessageBox* confirmation(const QString& title, const QString& message, QWidget* window) {
    auto* box = new QMessageBox(window);
    box->setTextFormat(Qt::PlainText);
    kit::setAlertIcon(box, QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    keepReadableWidth(box);
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    return box;
}

enum class Role { destructive, plain, cancel };

// Adds a button and runs `action` when it is clicked; without an action the click just closes the
// box. The connection has the box as its context, so it ends with the box.
QPushButton* addButton(QMessageBox* box, const QString& title, Role role,
                       std::function<void()> action = {}) {
    const auto boxRole = role == Role::destructive ? QMessageBox::DestructiveRole
                         : role == Role::plain     ? QMessageBox::ActionRole
                                                   : QMessageBox::RejectRole;
    QPushButton* button = box->addButton(title, boxRole);
    if (role == Role::destructive)
        kit::CorvoButtonStyle::apply(button, kit::CorvoButtonStyle::Role::destructive);
    // Cancel answers both Escape and Return, so a key pressed by reflex never replaces or deletes
    // anything.
    if (role == Role::cancel) {
        box->setEscapeButton(button);
        box->setDefaultButton(button);
    }
    if (action)
        QObject::connect(button, &QPushButton::clicked, box, std::move(action));
    return button;
}

// Runs the call as a task of its own, once the dialog has gone and its member is cleared.
void later(AppModel& model, std::function<void(AppModel&)> call) {
    // The zero timer fires when control is back in the event loop. The model is the timer's
    // context and is also held by a QPointer, so the call is dropped if the model is destroyed
    // first.
    QTimer::singleShot(0, &model, [model = QPointer<AppModel>(&model), call = std::move(call)] {
        if (model)
            call(*model);
    });
}

std::set<std::string> idsOf(const std::vector<SecretSummary>& secrets) {
    std::set<std::string> ids;
    for (const auto& secret : secrets)
        ids.insert(secret.id());
    return ids;
}

// Joins the ids in the order given, so a question about other secrets, or the same ones in another
// order, has a different identity.
QString identityOf(const std::vector<SecretSummary>& secrets) {
    QStringList ids;
    for (const auto& secret : secrets)
        ids << text(secret.id());
    return ids.join(QChar('\n'));
}

// The leading word keeps the two kinds of destination apart: secrets give "secrets" and then one
// id per line, a sidebar item gives "sidebar", its kind as a number and its name. No selected item
// gives "sidebar" alone.
QString identityOf(const Navigation& destination) {
    if (const auto* secrets = std::get_if<Navigation::Secrets>(&destination.destination)) {
        QStringList ids;
        for (const auto& id : secrets->ids)
            ids << text(id);
        return QStringLiteral("secrets\n") + ids.join(QChar('\n'));
    }
    // std::get throws unless the destination is a Sidebar, so a third kind of destination would
    // need a branch of its own above.
    const auto& item = std::get<Navigation::Sidebar>(destination.destination).item;
    if (!item)
        return QStringLiteral("sidebar");
    return QStringLiteral("sidebar\n%1\n%2").arg(int(item->kind)).arg(text(item->name));
}

// One dialog at a time: a question waits while the window's alert is up, and comes back after.
bool waitsForAlert(const AppModel& model) {
    return model.alert().has_value();
}

// The move's own id is the identity, so a second move with the same secrets and target still
// counts as a new question. `make` dereferences the pending move unchecked and may run only while
// `request` gives an identity.
Presentation movePresentation() {
    return Presentation{
        .request = [](const AppModel& model) -> std::optional<QString> {
            if (!model.movingArea().pendingMove() || waitsForAlert(model))
                return std::nullopt;
            return model.movingArea().pendingMove()->id.toString();
        },
        .make = [](AppModel& model, QWidget* window) -> QDialog* {
            return moveClash(model, *model.movingArea().pendingMove(), window);
        },
        .dismissed = [](AppModel& model) { model.movingArea().setPendingMove(std::nullopt); },
        .overDetail = false,
    };
}

Presentation deletePresentation() {
    return Presentation{
        .request = [](const AppModel& model) -> std::optional<QString> {
            // Unsaved edits keep the question back; the model clears it as they begin.
            if (!model.deletionArea().pendingDelete() ||
                model.selection().detailHasUnsavedChanges() || waitsForAlert(model))
                return std::nullopt;
            return identityOf(*model.deletionArea().pendingDelete());
        },
        .make = [](AppModel& model, QWidget* window) -> QDialog* {
            return deleteSecrets(model, *model.deletionArea().pendingDelete(), window);
        },
        .dismissed =
            [](AppModel& model) {
                // Writes to the model only if a deletion is still pending; it may have been
                // cleared already, for instance when edits began.
                if (model.deletionArea().pendingDelete())
                    model.deletionArea().setPendingDelete(std::nullopt);
            },
        .overDetail = false,
    };
}

Presentation discardPresentation() {
    return Presentation{
        .request = [](const AppModel& model) -> std::optional<QString> {
            if (!model.selection().pendingNavigation() || waitsForAlert(model))
                return std::nullopt;
            // Built from the destination itself, so choosing another place to go to while the
            // question is up changes the identity.
            return identityOf(*model.selection().pendingNavigation());
        },
        .make = [](AppModel& model, QWidget* window) -> QDialog* {
            return discardEdits(model, *model.selection().pendingNavigation(), window);
        },
        .dismissed = [](AppModel& model) { model.selection().setPendingNavigation(std::nullopt); },
        .overDetail = false,
    };
}

Presentation restorePresentation() {
    return Presentation{
        .request = [](const AppModel& model) -> std::optional<QString> {
            if (model.deletionArea().pendingRestoreConflicts().empty() || waitsForAlert(model))
                return std::nullopt;
            // The first conflict stands for the list. Once it is answered and removed, the next
            // one's id comes to the front and makes a new question.
            return model.deletionArea().pendingRestoreConflicts().front().id.toString();
        },
        .make = [](AppModel& model, QWidget* window) -> QDialog* {
            return restoreConflict(model, window);
        },
        // The list alone decides: each answer removes its conflict, and the next one is asked.
        .dismissed = {},
        .overDetail = false,
        // Once no conflict is left, the failures collected on the way are shown together.
        .afterGone = [](AppModel& model) { model.deletionArea().showRestoreFailures(); },
    };
}

} // namespace

void addTo(WindowPresentations& presentations) {
    presentations.add(movePresentation());
    presentations.add(deletePresentation());
    presentations.add(discardPresentation());
    presentations.add(restorePresentation());
}

QString moveClashTitle(const PendingMove& move) {
    if (move.clashes.size() == 1)
        return QStringLiteral("Replace %1 in %2?")
            .arg(shownQText(move.clashes.front().name), text(move.target));
    // Both values go in through one call of arg, which fills the places in a single pass. With
    // chained calls, a "%2" inside the first value would be taken for a place to fill. The count
    // is made a string because this form takes strings.
    return QStringLiteral("Replace %1 secrets in %2?")
        .arg(QString::number(move.clashes.size()), text(move.target));
}

// Names each clashing secret, however many there are. createSeparatedList joins them in the manner
// of the user's locale, such as "A, B, and C" in American English.
QString moveClashMessage(const PendingMove& move) {
    if (move.clashes.size() == 1)
        return QStringLiteral(
                   "%1 already has a secret named %2. Replacing it overwrites its value.")
            .arg(text(move.target), shownQText(move.clashes.front().name));
    QStringList names;
    for (const auto& clash : move.clashes)
        names << shownQText(clash.name);
    return QStringLiteral(
               "%1 already has secrets named %2. Replacing them overwrites their values.")
        .arg(text(move.target), QLocale().createSeparatedList(names));
}

// Offers to replace the clashing secrets, to leave them out, or to give up. Each answer repeats
// the original request with the ids of the clashes named here and the `skip` choice, so the model
// can tell which clashes the user was asked about.
QMessageBox* moveClash(AppModel& model, const PendingMove& move, QWidget* window) {
    auto* box = confirmation(moveClashTitle(move), moveClashMessage(move), window);
    // Captures the move by value: the reference points into the model's pending move, which is
    // cleared on dismissal, while the request runs later.
    auto answer = [&model, move](bool skip) {
        return [&model, move, skip] {
            later(model, [move, skip](AppModel& m) {
                m.movingArea().requestMoveOrCopy(move.summaries, move.target, move.copy,
                                                 idsOf(move.clashes), skip, move.follow);
            });
        };
    };
    addButton(box, QStringLiteral("Replace"), Role::destructive, answer(false));
    // Skipping makes sense only if something is left to move. With 2 clashes among 5 secrets there
    // are "Replace", "Skip These" and "Cancel"; with 2 among 2 just "Replace" and "Cancel".
    if (move.clashes.size() < move.summaries.size()) {
        addButton(box,
                  move.clashes.size() == 1
                      ? QStringLiteral("Skip %1").arg(shownQText(move.clashes.front().name))
                      : QStringLiteral("Skip These"),
                  Role::plain, answer(true));
        addButton(box, QStringLiteral("Cancel"), Role::cancel);
    } else {
        // When the one secret being moved clashes, skipping it and cancelling come to the same, so
        // "Skip" is the cancel button here and has no action.
        addButton(box, move.clashes.size() == 1 ? QStringLiteral("Skip") : QStringLiteral("Cancel"),
                  Role::cancel);
    }
    return box;
}

QString deleteTitle(const std::vector<SecretSummary>& secrets) {
    if (secrets.size() == 1)
        return QStringLiteral("Delete %1?").arg(shownQText(secrets.front().name));
    return QStringLiteral("Delete %1 Secrets?").arg(secrets.size());
}

QString deleteMessage(const std::vector<SecretSummary>& secrets) {
    // The keyring isn't shared between computers here, so nothing is said of other computers.
    if (secrets.size() == 1)
        return QStringLiteral("It stays in Recently Deleted until you remove it there.");
    return QStringLiteral("They stay in Recently Deleted until you remove them there.");
}

QMessageBox* deleteSecrets(AppModel& model, const std::vector<SecretSummary>& secrets,
                           QWidget* window) {
    auto* box = confirmation(deleteTitle(secrets), deleteMessage(secrets), window);
    // Holds its own copy of the secrets, as the list passed in belongs to the model's pending
    // deletion and is cleared when the dialog is dismissed.
    addButton(box, QStringLiteral("Delete"), Role::destructive, [&model, secrets] {
        later(model, [secrets](AppModel& m) { m.deletionArea().deleteSecrets(secrets); });
    });
    addButton(box, QStringLiteral("Cancel"), Role::cancel);
    return box;
}

QMessageBox* discardEdits(AppModel& model, const Navigation& destination, QWidget* window) {
    auto* box = confirmation(text(model.discardPromptTitle()),
                             QStringLiteral("Your edits have not been saved."), window);
    // Runs within the click, not through `later`. The destination is captured by value because the
    // pending navigation it refers to is cleared on dismissal. "Keep Editing" needs no action,
    // since that clearing is all it has to bring about.
    addButton(box, QStringLiteral("Discard"), Role::destructive,
              [&model, destination] { model.selection().discardChangesAndNavigate(destination); });
    addButton(box, QStringLiteral("Keep Editing"), Role::cancel);
    return box;
}

// `message` tells the two kinds of conflict apart here and in the functions below: when set, the
// project's settings differ; when absent, a secret's name is taken.
QString restoreConflictTitle(const RestoreConflict& conflict) {
    const TrashEntry& entry = conflict.entry;
    if (conflict.message)
        return QStringLiteral("%1 has other settings now").arg(shownQText(entry.project));
    return QStringLiteral("%1 already exists in %2")
        .arg(shownQText(entry.name), shownQText(entry.project));
}

// Explains the first conflict and lists the rest by name, so the list must not be empty. With
// conflicts over A, B and C, the text is about A and ends with "Also taken, asked next: B, C."
QString restoreConflictMessage(const std::vector<RestoreConflict>& conflicts) {
    const RestoreConflict& conflict = conflicts.front();
    const TrashEntry& entry = conflict.entry;
    QString message =
        conflict.message
            ? QStringLiteral("%1 Replace Current Settings moves the current settings of %2 to "
                             "Recently Deleted first.")
                  .arg(text(*conflict.message), shownQText(entry.project))
            : QStringLiteral("Restore as %1 keeps both. Replace Current Value moves the current "
                             "value of %2 to Recently Deleted first.")
                  .arg(shownQText(conflict.suggestedName), shownQText(entry.name));
    if (conflicts.size() > 1) {
        QStringList others;
        // Starts at 1 because the conflict at 0 is the one being asked about.
        for (std::size_t i = 1; i < conflicts.size(); ++i)
            others << shownQText(conflicts[i].entry.name);
        message += QStringLiteral("\n\nAlso taken, asked next: ") +
                   others.join(QStringLiteral(", ")) + QChar('.');
    }
    return message;
}

QMessageBox* restoreConflict(AppModel& model, QWidget* window) {
    const auto& conflicts = model.deletionArea().pendingRestoreConflicts();
    // A copy, not a reference: answering removes the conflict from the list, and the buttons'
    // actions still need it while that happens.
    const RestoreConflict conflict = conflicts.front();
    auto* box =
        confirmation(restoreConflictTitle(conflict), restoreConflictMessage(conflicts), window);
    auto resolve = [&model, conflict](RestoreConflictAnswer answer) {
        return [&model, conflict, answer] {
            model.deletionArea().resolveRestoreConflict(conflict, answer);
        };
    };
    // A conflict over settings can only be replaced or cancelled; keeping both under a new name is
    // offered just for secrets.
    if (conflict.message) {
        addButton(box, QStringLiteral("Replace Current Settings"), Role::destructive,
                  resolve(RestoreConflictAnswer::replacing));
    } else {
        addButton(box, QStringLiteral("Restore as %1").arg(shownQText(conflict.suggestedName)),
                  Role::plain, resolve(RestoreConflictAnswer::renamed));
        addButton(box, QStringLiteral("Replace Current Value"), Role::destructive,
                  resolve(RestoreConflictAnswer::replacing));
    }
    // Unlike the other dialogs, Cancel needs an action here: the restore presentation has no
    // `dismissed` step, so without this call the conflict would stay pending. The id limits it to
    // this conflict, and those behind it are still asked.
    addButton(box, QStringLiteral("Cancel"), Role::cancel,
              [&model, id = conflict.id] { model.deletionArea().dismissRestoreConflict(id); });
    return box;
}

} // namespace orrindel::WindowConfirmations
