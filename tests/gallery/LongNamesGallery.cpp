// The main window at its default size with names as long as the rules allow: a secret of 66
// characters in a project of 40, viewed, edited, as a file with a long file name, and deleted.
// Then the sheets, prompts and alerts that name a secret or a project, with names of 305
// characters in wide letters.

#include "app/deleting/DeletionModel.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/WindowConfirmations.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportSession.h"
#include "app/transfer/ProjectExport.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/ImportSheet.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/ModelWindow.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using namespace orrindel;
using gallery::ModelWindow;
using gallery::SceneContext;

// The parentheses matter: this is forty times the letter w. With braces the two values would be
// read as a list of characters, giving a string of two.
const std::string project(40, 'w');
const std::string secret(66, 'W');

// The times are fixed numbers and not the current time, so the text drawn from them does not
// change with the day of the run. The second is 10,000,000 seconds, about 115 days, after the
// first.
SecretMetadata dated() {
    SecretMetadata metadata;
    metadata.tags = {{"a-tag-of-thirty-two-characters-x", "prod"}};
    metadata.note = "Rotated every quarter.";
    metadata.added = Date::fromUnix(1'700'000'000);
    metadata.modified = Date::fromUnix(1'710'000'000);
    return metadata;
}

SecretMetadata aFile() {
    // Starts from dated, so the file keeps the same tags, note and times and differs only in what
    // is set below.
    SecretMetadata metadata = dated();
    metadata.kind = SecretKind::file;
    // 58 characters, the project's 40 and the 5 of the extension make a file name of 103.
    metadata.filename =
        "service-account-for-the-production-deployment-pipeline-of-" + project + ".json";
    metadata.byteCount = 2'318;
    return metadata;
}

// The window showing the long-named secret, made with `metadata`; `then` runs once it is up.
gallery::Builder showing(SecretMetadata (*metadata)(),
                         std::function<void(ModelWindow&, MainWindow&)> then = {}) {
    // Copies the function pointer and `then` into the builder. The metadata is made anew on each
    // run, and the long names are not captured, since they are namespace-scope constants.
    return [=](SceneContext&) {
        auto w = std::make_unique<ModelWindow>();
        w->add("shared", "OPENAI_API_KEY");
        w->add(project, secret, metadata());
        w->add(project, "SHORT_NAME");
        MainWindow& window = w->open();
        w->model().selection().setSidebarSelection(SidebarItem::project(project));
        // A secret's id is its project, a slash and its name, here 40 + 1 + 66 = 107 characters.
        // It must match what was added above exactly.
        w->model().selection().setSelectedSecretIDs({project + "/" + secret});
        // `then` is empty by default, and calling an empty std::function throws. It runs before
        // the model window is moved into the result, so both references are still good.
        if (then)
            then(*w, window);
        return std::unique_ptr<QWidget>(std::move(w));
    };
}

// Gives null when the detail column shows some other pane. Call it once a single secret is
// selected, as `showing` has done by the time it runs `then`.
SecretDetail* pane(MainWindow& window) {
    return qobject_cast<SecretDetail*>(window.detail()->pane());
}

// Two different letters keep the project names distinct at the same length, so a secret can be
// moved from one project to the other.
const std::string longProject(305, 'm');
const std::string longSecret(305, 'W');
const std::string longOther(305, 'w');

// A model holding the long-named secret in its project, and a second long-named project.
std::unique_ptr<ModelWindow> longNames() {
    auto w = std::make_unique<ModelWindow>();
    w->add(longProject, longSecret);
    w->add(longProject, "API_KEY");
    // The same secret name as in the first project, which is what makes the move scene clash.
    w->add(longOther, longSecret);
    // No window is opened here, so the model is loaded explicitly; summaryOf finds secrets only in
    // what the library has loaded.
    w->model().reload();
    return w;
}

SecretSummary summaryOf(AppModel& model, const std::string& project, const std::string& name) {
    for (const auto& summary : model.library().allSummaries())
        if (summary.project == project && summary.name == name)
            return summary;
    // A name that is not found gives an empty summary and no error, so a mistyped name shows up
    // only as an odd dialog.
    return {};
}

// The dialog drawn as it shows over a window, holding the model it was made from and whatever
// made it; the dialog goes first, the model last.
class Drawn : public QWidget {
  public:
    Drawn(std::unique_ptr<ModelWindow> model, QDialog* dialog, std::unique_ptr<QWidget> maker = {})
        : model_(std::move(model)), maker_(std::move(maker)), dialog_(dialog) {
        // Turns the dialog from a window of its own into a plain widget that can be laid out
        // inside this one.
        dialog->setWindowFlags(Qt::Widget);
        // Qt paints a background for a window but not for a child widget, so the embedded dialog
        // has to ask for its own.
        dialog->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // As large as the dialog makes itself once it shows.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(dialog);
    }
    // A destructor's body runs before the members are destroyed, so the dialog is gone while its
    // maker and the model still exist. Left to the base class, which deletes children last, it
    // would outlive both. The QPointer is null if the dialog was already deleted, and deleting
    // null does nothing.
    ~Drawn() override { delete dialog_.data(); }

  private:
    // Keep this order: members are destroyed from the last to the first, so the maker goes before
    // the model it was made from.
    std::unique_ptr<ModelWindow> model_;
    std::unique_ptr<QWidget> maker_;
    QPointer<QDialog> dialog_;
};

std::unique_ptr<QWidget> drawn(std::unique_ptr<ModelWindow> w, QDialog* dialog,
                               std::unique_ptr<QWidget> maker = {}) {
    return std::make_unique<Drawn>(std::move(w), dialog, std::move(maker));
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
                 // The store is new for each scene and one secret matches the name, so the first
                 // trash row selected below is the secret just deleted.
                 model.selection().setSidebarSelection(SidebarItem::recentlyDeleted());
                 if (RecentlyDeletedView* trash = window.recentlyDeleted())
                     trash->select(model.deletionArea().trashRows().front().id);
             })},
    {"delete-secrets", "long-names",
     [](SceneContext&) {
         auto w = longNames();
         // Taken before `w` is moved. The order in which arguments are evaluated is not fixed, so
         // using `w` beside std::move(w) could go through a null pointer. The reference stays good
         // because the move hands over ownership and leaves the object where it is.
         AppModel& model = w->model();
         return drawn(std::move(w),
                      WindowConfirmations::deleteSecrets(
                          model, {summaryOf(model, longProject, longSecret)}, nullptr));
     }},
    {"move-clash", "long-names",
     [](SceneContext&) {
         auto w = longNames();
         AppModel& model = w->model();
         // Comes from the second project and has a name that the target project already holds.
         const SecretSummary moved = summaryOf(model, longOther, longSecret);
         // The first list has both secrets and the second just the one whose name is taken.
         const PendingMove move{QUuid::createUuid(),
                                {moved, summaryOf(model, longProject, "API_KEY")},
                                {moved},
                                longProject};
         return drawn(std::move(w), WindowConfirmations::moveClash(model, move, nullptr));
     }},
    {"restore-conflict", "long-names",
     [](SceneContext&) {
         auto w = longNames();
         AppModel& model = w->model();
         // The conflict is made in steps: delete the secret, store another under the same project
         // and name, then restore the first, whose place is now taken.
         model.deletionArea().deleteSecret(summaryOf(model, longProject, longSecret));
         // Taken again, by another value.
         w->store->addSecret({longProject, longSecret, toBytes("another value"), {}});
         // The new secret went straight into the store, so the model does not know of it until it
         // reloads.
         model.reload();
         model.deletionArea().restoreTrashEntries(model.library().trashEntries());
         return drawn(std::move(w), WindowConfirmations::restoreConflict(model, nullptr));
     }},
    {"project-delete-question", "long-names",
     [](SceneContext&) {
         auto w = longNames();
         // The question box comes from the sidebar, so the sidebar is handed to `drawn` as the
         // maker and kept alive as long as the box is shown.
         auto sidebar = std::make_unique<ProjectSidebar>(w->model());
         sidebar->confirmDelete(longProject);
         // Fetched into a variable before the sidebar is moved, for the same reason as the model
         // references above.
         QDialog* box = sidebar->deleteConfirmation();
         return drawn(std::move(w), box, std::move(sidebar));
     }},
    {"authentication-dialog", "reveal-long-name",
     [](SceneContext&) {
         // This dialog is made from two strings and no model, so it is returned as it is, without
         // Drawn around it.
         return std::make_unique<AuthenticationDialog>("reveal " + longSecret, "ada");
     }},
    {"authentication-dialog", "export-long-names",
     [](SceneContext&) {
         // The project's name occurs twice, which puts more than 610 characters into one request.
         return std::make_unique<AuthenticationDialog>(
             "export 2 keys from " + longProject + " to ~/code/" + longProject + "/.env", "ada");
     }},
    {"new-secret", "long-names-taken",
     [](SceneContext&) {
         auto w = longNames();
         auto* sheet = new AddSecretSheet(w->model(), longProject);
         // longNames has already put this name into the same project, so the sheet opens on a name
         // that is taken.
         sheet->nameField()->setText(QString::fromStdString(longSecret));
         return drawn(std::move(w), sheet);
     }},
    {"export-sheet", "long-names",
     [](SceneContext&) {
         auto w = longNames();
         // Adds a file secret, so the plan made for values covers a file as well as the two text
         // secrets.
         SecretMetadata file;
         file.kind = SecretKind::file;
         file.filename = "cert.pem";
         w->add(longProject, longSecret + "_FILE", file);
         AppModel& model = w->model();
         // The secret was added after longNames had loaded the model, so it is loaded again before
         // the plan is made.
         model.reload();
         ExportSession session;
         session.id = QUuid::createUuid();
         session.project = longProject;
         session.destination.folder = "/home/ada/code";
         session.destination.name = ".env";
         session.gitChecking = false;
         session.plan =
             ProjectExport::planOf(*w->store, longProject, EnvExportKind::values, model.now()());
         // The session has to be pending before the sheet is made, as the sheet is given only the
         // export area.
         model.exportArea().setPendingExport(std::move(session));
         return drawn(std::move(w), new ExportSheet(model.exportArea()));
     }},
    {"import-sheet", "long-names",
     [](SceneContext&) {
         auto w = longNames();
         // With the suffix the name has 309 characters and matches neither of the model's
         // projects.
         auto* sheet = new ImportSheet(w->model().importArea(), longOther + "-new", std::nullopt);
         // The text is handed over directly, as two assignments: a name of 309 characters and the
         // short API_KEY, so the sheet shows both lengths together.
         sheet->session().parseSource(longSecret + "_NEW=value\nAPI_KEY=x\n", "~/code/.env");
         return drawn(std::move(w), sheet);
     }},
}};

} // namespace
