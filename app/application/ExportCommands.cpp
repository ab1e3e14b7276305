/*
 * Turns an export request for one project into a folder question and then a call on the model.
 * Both file exports go through chooseExportFolder, which hands the complete file path, or none, to
 * a callback; copying needs no folder and goes to the model from the event loop. The callbacks
 * hold the model through a QPointer, because an answer can arrive after the model is destroyed.
 */
#include "app/application/ExportCommands.h"

#include "app/application/AppModel.h"

#include <QPointer>
#include <QTimer>

namespace orrindel::ExportCommands {

void chooseExportFolder(AppModel& model, const std::string& project, const std::string& fileName,
                        Panels::Done done) {
    PanelRequest request;
    request.kind = PanelRequest::Kind::open;
    request.chooseFiles = false;
    request.chooseFolders = true;
    request.canCreateFolders = true;
    request.prompt = "Choose";
    request.message = "Choose the folder for " + project + "'s " + fileName;
    request.startFolder = model.exportFolder(project);
    model.panels().run(request,
                       [model = QPointer<AppModel>(&model), project, fileName,
                        done = std::move(done)](std::optional<std::filesystem::path> folder) {
                           // Both a cancelled panel and a destroyed model end in done with no
                           // file, so the caller gets an answer either way and must test it.
                           if (!model || !folder) {
                               done(std::nullopt);
                               return;
                           }
                           // The folder is remembered, not the file, so .env and .env.example of a
                           // project share one starting place. Choosing /work/api for .env
                           // remembers /work/api and gives /work/api/.env.
                           model->rememberExportFolder(project, *folder);
                           done(*folder / fileName);
                       });
}

// The project is tested first; without one the model isn't asked.
bool canExport(const AppModel& model, const std::optional<std::string>& project) {
    return project.has_value() && model.canStartExport();
}

bool canCopy(const AppModel& model, const std::optional<std::string>& project) {
    return canExport(model, project) && !model.exportApproving();
}

void exportEnv(AppModel& model, const std::string& project) {
    chooseExportFolder(model, project, ".env",
                       [model = QPointer<AppModel>(&model), project](auto file) {
                           if (model && file)
                               model->startExport(project, *file);
                       });
}

void copyAsEnv(AppModel& model, const std::string& project) {
    // Returns before the copy begins. With the model as context, Qt drops the call if the model is
    // destroyed first.
    QTimer::singleShot(0, &model, [model = QPointer<AppModel>(&model), project] {
        if (model)
            model->copyExportAsEnv(project);
    });
}

void exportExample(AppModel& model, const std::string& project) {
    chooseExportFolder(model, project, ".env.example",
                       [model = QPointer<AppModel>(&model), project](auto file) {
                           if (!model || !file)
                               return;
                           // Lets the panel's callback return before the export runs. The file was
                           // tested above, so reading the captured copy is valid.
                           QTimer::singleShot(0, model.data(), [model, project, file] {
                               if (model)
                                   model->exportExample(project, *file);
                           });
                       });
}

} // namespace orrindel::ExportCommands
