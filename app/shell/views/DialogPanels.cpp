/*
 * Turns a panel request into a file dialog and reports one path or nothing. run() sets up the
 * dialog, opens it and returns at once; the result reaches the callback when the dialog finishes.
 * The start folder comes from a shared folder memory, which is updated after an accepted choice.
 * The dialog deletes itself on closing.
 */
#include "app/shell/views/DialogPanels.h"

#include "app/common/DialogPopups.h"
#include "app/shell/views/WindowInFront.h"

#include <QFileDialog>
#include <QStringList>

namespace orrindel {

void DialogPanels::run(const PanelRequest& request, Done done) {
    QWidget* window = windowInFront();
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    closePopupsWithDialog(*dialog);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A read-only dialog offers no way to create folders, but it also rules out renaming and
    // deleting in it.
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    dialog->setDirectory(folder_->start(request.startFolder));
    if (request.kind == PanelRequest::Kind::save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!request.fileName.empty())
            dialog->selectFile(QString::fromStdString(request.fileName));
    } else if (request.chooseFolders && !request.chooseFiles) {
        // Taken only when files are excluded; a request allowing both files and folders falls to
        // the last branch and picks one existing file.
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (request.showHiddenFiles)
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (!request.extensions.empty()) {
        QStringList patterns;
        // The extensions become one filter: "json" and "txt" give "*.json *.txt", so both kinds
        // show together.
        for (const auto& extension : request.extensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension);
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    if (!request.message.empty())
        dialog->setWindowTitle(QString::fromStdString(request.message));
    if (!request.prompt.empty())
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    if (window)
        dialog->setWindowModality(Qt::WindowModal);
    // Delivered once: `finished` comes for OK, Cancel and closing the dialog alike.
    const bool choosesFolder = dialog->fileMode() == QFileDialog::Directory;
    // The callback holds its own share of the folder memory, so a choice can be remembered even
    // after the panel object has gone.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, folder = folder_, choosesFolder, done = std::move(done)](int r) {
                         const QStringList chosen = dialog->selectedFiles();
                         // Accepting with nothing selected is reported like a cancel, and neither
                         // changes the remembered folder.
                         if (r != QDialog::Accepted || chosen.isEmpty()) {
                             done(std::nullopt);
                             return;
                         }
                         folder->remember(chosen.front(), choosesFolder);
                         done(std::filesystem::path(chosen.front().toStdString()));
                     });
    dialog->open();
}

} // namespace orrindel
