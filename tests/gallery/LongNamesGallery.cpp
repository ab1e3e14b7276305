// The main window at its default size with names as long as the rules allow: a secret of 66
// characters in a project of 40, viewed, edited, as a file with a long file name, and deleted.

#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/selection/SelectionModel.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/ModelWindow.h"

namespace {

using namespace orrindel;
using gallery::ModelWindow;
using gallery::SceneContext;

const std::string project(40, 'w');
const std::string secret(66, 'W');

SecretMetadata dated() {
    SecretMetadata metadata;
    metadata.tags = {{"a-tag-of-thirty-two-characters-x", "prod"}};
    metadata.note = "Rotated every quarter.";
    metadata.added = Date::fromUnix(1'700'000'000);
    metadata.modified = Date::fromUnix(1'710'000'000);
    return metadata;
}

SecretMetadata aFile() {
    SecretMetadata metadata = dated();
    metadata.kind = SecretKind::file;
    metadata.filename =
        "service-account-for-the-production-deployment-pipeline-of-" + project + ".json";
    metadata.byteCount = 2'318;
    return metadata;
}

// The window showing the long-named secret, made with `metadata`; `then` runs once it is up.
gallery::Builder showing(SecretMetadata (*metadata)(),
                         std::function<void(ModelWindow&, MainWindow&)> then = {}) {
    return [=](SceneContext&) {
        auto w = std::make_unique<ModelWindow>();
        w->add("shared", "OPENAI_API_KEY");
        w->add(project, secret, metadata());
        w->add(project, "SHORT_NAME");
        MainWindow& window = w->open();
        w->model().selection().setSidebarSelection(SidebarItem::project(project));
        w->model().selection().setSelectedSecretIDs({project + "/" + secret});
        if (then)
            then(*w, window);
        return std::unique_ptr<QWidget>(std::move(w));
    };
}

SecretDetail* pane(MainWindow& window) {
    return qobject_cast<SecretDetail*>(window.detail()->pane());
}

const gallery::Registrar scenes{{
    {"main-window", "long-names", showing(dated)},
    {"main-window", "long-names-editing",
     showing(dated, [](ModelWindow&, MainWindow& window) { pane(window)->beginEditing(); })},
    {"main-window", "long-names-file", showing(aFile)},
    {"main-window", "long-names-recently-deleted",
     showing(dated,
             [](ModelWindow& w, MainWindow& window) {
                 AppModel& model = w.model();
                 for (const auto& summary : model.library().allSummaries())
                     if (summary.name == secret)
                         model.deletionArea().deleteSecret(summary);
                 model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
                 if (RecentlyDeletedView* trash = window.recentlyDeleted())
                     trash->select(model.deletionArea().trashRows().front().id);
             })},
}};

} // namespace
