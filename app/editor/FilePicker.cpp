/*
 * Builds a picker that opens a file dialog without blocking and reports the outcome through
 * `done`. The folder state is shared by the picker, its copies and the dialogs' handlers, so a
 * choice made in one dialog can affect where the next one starts.
 */
#include "app/editor/FilePicker.h"

#include "app/common/DialogPopups.h"
#include "app/common/FileDialogFolder.h"

#include <QFileDialog>

#include <memory>

namespace orrindel {

FilePicker systemFilePicker() {
    return [folder = std::make_shared<FileDialogFolder>()](
               QWidget* parent, std::function<void(std::optional<std::filesystem::path>)> done) {
        auto* dialog = new QFileDialog(parent, QString(), folder->start());
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        closePopupsWithDialog(*dialog);
        // finished comes for both acceptance and cancelling, so `done` hears of either; the folder
        // is remembered only for a chosen file.
        QObject::connect(dialog, &QFileDialog::finished, dialog,
                         [dialog, folder, done = std::move(done)](int result) {
                             const auto files = dialog->selectedFiles();
                             if (result == QDialog::Accepted && !files.isEmpty()) {
                                 folder->remember(files.first(), false);
                                 done(std::filesystem::path(files.first().toStdString()));
                             } else {
                                 done(std::nullopt);
                             }
                         });
        dialog->open();
    };
}

} // namespace orrindel
