/*
 * Tells a window which export dialogs to show, going by what the export model holds as pending.
 * Each presentation derives an identifying string from that state, or none when nothing waits,
 * builds its dialog from the same state and clears it when dismissed. The replace question writes
 * nothing itself: its confirming button hands a copy of the waiting write back to the model.
 */
#include "app/transfer/views/ExportPresentations.h"

#include "app/application/AppModel.h"
#include "app/common/WindowPresentations.h"
#include "app/model/ShownText.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportSheet.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace orrindel {

// Returns the box without showing it. An existing destination gives the Replace wording, a missing
// one the Write New wording.
QMessageBox* exampleReplaceQuestion(ExportModel& model, const PendingExampleReplace& pending,
                                    QWidget* window) {
    const QString name = shownQText(pending.destination.name);
    const bool replaces = pending.destination.existing.has_value();
    auto* box = new QMessageBox(window);
    // Plain text keeps a file name that contains markup characters from being read as HTML.
    box->setTextFormat(Qt::PlainText);
    kit::setAlertIcon(box, QMessageBox::Warning);
    box->setText(replaces ? QStringLiteral("Replace %1?").arg(name)
                          : QStringLiteral("Write a new %1?").arg(name));
    box->setInformativeText(
        replaces
            ? QStringLiteral("The current one moves to the Trash.")
            : QStringLiteral("Git has a %1 in this folder, but the file isn't there. If it was "
                             "deleted by mistake, restore it from git first.")
                  .arg(name));
    keepReadableWidth(box);
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    QPushButton* confirm =
        box->addButton(replaces ? QStringLiteral("Replace") : QStringLiteral("Write New"),
                       replaces ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return and Escape both cancel, so writing takes a deliberate choice of the other button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(confirm, &QPushButton::clicked, box,
                     [model = QPointer<ExportModel>(&model), pending] {
                         // Runs from the event loop, after the box has handled the click. The
                         // write is captured by value because dismissing the question clears the
                         // model's own.
                         QTimer::singleShot(0, model.data(), [model, pending] {
                             if (model)
                                 model->replaceExample(pending);
                         });
                     });
    return box;
}

void addExportPresentations(WindowPresentations& presentations) {
    using Presentation = WindowPresentations::Presentation;
    presentations.add(Presentation{
        .request = [](const AppModel& model) -> std::optional<QString> {
            const auto& open = model.exportArea().pendingExport();
            if (!open)
                return std::nullopt;
            // The id stands for the export as a whole, so changes within it leave the string the
            // same.
            return open->id.toString();
        },
        .make = [](AppModel& model, QWidget* window) -> QDialog* {
            return new ExportSheet(model.exportArea(), window);
        },
        .dismissed = [](AppModel& model) { model.exportArea().cancelExport(); },
        .afterGone = [](AppModel& model) { model.exportArea().presentExportSummary(); },
    });
    presentations.add(Presentation{
        .request = [](const AppModel& model) -> std::optional<QString> {
            const auto& pending = model.exportArea().pendingExampleReplace();
            if (!pending)
                return std::nullopt;
            // The suffix keeps the two questions apart for one path: if the file turns up in the
            // meantime, the string goes from "… new" to "… replace".
            const auto& destination = pending->destination;
            return QString::fromStdString(destination.fileURL().string()) +
                   (destination.existing ? QStringLiteral(" replace") : QStringLiteral(" new"));
        },
        .make = [](AppModel& model, QWidget* window) -> QDialog* {
            // Relies on a question being pending, which is the state in which request returns a
            // string.
            return exampleReplaceQuestion(model.exportArea(),
                                          *model.exportArea().pendingExampleReplace(), window);
        },
        .dismissed =
            [](AppModel& model) { model.exportArea().setPendingExampleReplace(std::nullopt); },
        .overDetail = false,
    });
}

} // namespace orrindel
