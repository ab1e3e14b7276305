#include "app/editor/FilePicker.h"

#include <QFileDialog>

namespace orrindel {

FilePicker systemFilePicker() {
    return [](QWidget* parent, std::function<void(std::optional<std::filesystem::path>)> done) {
        auto* dialog = new QFileDialog(parent);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::finished, dialog,
                         [dialog, done = std::move(done)](int result) {
                             const auto files = dialog->selectedFiles();
                             if (result == QDialog::Accepted && !files.isEmpty())
                                 done(std::filesystem::path(files.first().toStdString()));
                             else
                                 done(std::nullopt);
                         });
        dialog->open();
    };
}

} // namespace orrindel
