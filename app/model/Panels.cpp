/*
 * Prepares panel requests and passes them to the virtual run, which shows the panel and answers
 * through done. The choose functions fill in a request and go through runOpenPanel, which sets the
 * kind whatever the caller had put there.
 */
#include "app/model/Panels.h"

namespace orrindel {

void Panels::runOpenPanel(PanelRequest request, Done done) {
    request.kind = PanelRequest::Kind::open;
    run(request, std::move(done));
}

void Panels::runSavePanel(PanelRequest request, Done done) {
    request.kind = PanelRequest::Kind::save;
    run(request, std::move(done));
}

void Panels::chooseBackupFile(const std::filesystem::path& folder, Done done) {
    PanelRequest request;
    request.startFolder = folder;
    request.extensions = {"orrindel-backup"};
    runOpenPanel(std::move(request), std::move(done));
}

void Panels::chooseFolder(const std::filesystem::path& current, Done done) {
    PanelRequest request;
    request.chooseFiles = false;
    request.chooseFolders = true;
    request.canCreateFolders = true;
    request.prompt = "Choose";
    std::filesystem::path folder = current;
    // A trailing slash leaves the filename empty: "/a/b/" becomes "/a/b" here, so that the parent
    // taken below is "/a" and not "/a/b" itself.
    if (!folder.has_filename())
        folder = folder.parent_path();
    request.startFolder = folder.parent_path();
    runOpenPanel(std::move(request), std::move(done));
}

} // namespace orrindel
