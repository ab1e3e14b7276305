// The main window's confirmations, the undo banner and Recently Deleted in each of its states.

#include "app/application/AppModel.h"
#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/MainWindow.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/TrashTexts.h"
#include "app/main/TrashValue.h"
#include "app/main/WindowConfirmations.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "core/store/Project.h"
#include "tests/app/support/QuietServices.h"
#include "tests/gallery/Gallery.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// A model over an in-memory store with a few secrets; owned by whatever shows it.
class Host : public QObject {
  public:
    Host() {
        settings_ = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        settings_->setText("onboardingState", "notNeeded");
        const auto home = std::filesystem::path(folder_.path().toStdString()) / "home";
        AppModel::Setup setup;
        setup.store = store;
        setup.history = FileHistory::atHome(home, std::nullopt);
        setup.defaults = settings_.get();
        setup.home = home;
        setup.testNamespace = true;
        auto clock = std::make_shared<fakes::FakeClock>();
        setup.clock = clock;
        setup.scheduler = std::make_shared<fakes::ManualScheduler>(clock.get());
        setup.clipboard = std::make_shared<fakes::FakeClipboard>();
        setup.authenticator = std::make_shared<fakes::FakeAuthenticator>();
        fakes::fillQuietServices(setup);
        model = std::make_unique<AppModel>(setup);
    }
    ~Host() override { model.reset(); }

    void add(const std::string& project, const std::string& name,
             std::optional<std::string> filename = {}) {
        auto projects = store->listProjects();
        if (std::find(projects.begin(), projects.end(), project) == projects.end())
            store->createProject(project);
        SecretMetadata metadata;
        if (filename) {
            metadata.kind = SecretKind::file;
            metadata.filename = filename;
        }
        const std::string value = "sk-live-51HqLw2e";
        store->addSecret(
            {project, name, std::vector<std::uint8_t>(value.begin(), value.end()), metadata});
    }
    SecretSummary summary(const std::string& id) const {
        for (const auto& s : model->library().allSummaries())
            if (s.id() == id)
                return s;
        throw std::logic_error("no secret " + id);
    }

    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();
    std::unique_ptr<AppModel> model;

  private:
    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> settings_;
};

// The main window with its host; the window goes first.
class HostedWindow : public QWidget {
  public:
    explicit HostedWindow(std::unique_ptr<Host> host) : host_(std::move(host)) {
        host_->model->reload();
        window_ = new MainWindow(*host_->model);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window_);
        resize(1040, 680);
    }
    ~HostedWindow() override { delete window_; }
    AppModel& model() { return *host_->model; }
    MainWindow& window() { return *window_; }

  private:
    std::unique_ptr<Host> host_;
    MainWindow* window_;
};

// A dialog drawn on its own, as it shows over the window; it keeps its model.
std::unique_ptr<QWidget> standalone(QMessageBox* box, std::unique_ptr<Host> host) {
    host.release()->setParent(box);
    box->setWindowModality(Qt::NonModal);
    return std::unique_ptr<QWidget>(box);
}

std::unique_ptr<Host> projects() {
    auto host = std::make_unique<Host>();
    for (const char* name : {"API_KEY", "DATABASE_URL", "SENTRY_DSN"})
        host->add("my-app", name);
    host->add("shared", "API_KEY");
    host->add("shared", "SENTRY_DSN");
    host->model->reload();
    return host;
}

std::unique_ptr<QWidget> moveClash(std::vector<std::string> ids, std::vector<std::string> clashes) {
    auto host = projects();
    PendingMove move{QUuid::createUuid(), {}, {}, "shared", false, false};
    for (const auto& id : ids)
        move.summaries.push_back(host->summary(id));
    for (const auto& id : clashes)
        move.clashes.push_back(host->summary(id));
    auto* box = WindowConfirmations::moveClash(*host->model, move, nullptr);
    return standalone(box, std::move(host));
}

std::unique_ptr<QWidget> deleteSecrets(std::vector<std::string> ids) {
    auto host = projects();
    std::vector<SecretSummary> secrets;
    for (const auto& id : ids)
        secrets.push_back(host->summary(id));
    auto* box = WindowConfirmations::deleteSecrets(*host->model, secrets, nullptr);
    return standalone(box, std::move(host));
}

// Restore conflicts: deleted secrets whose names are taken again.
// The window just after my-app's API_KEY was deleted, its undo banner showing.
std::unique_ptr<HostedWindow> afterDeletingApiKey() {
    auto host = projects();
    const SecretSummary deleted = host->summary("my-app/API_KEY");
    auto w = std::make_unique<HostedWindow>(std::move(host));
    w->model().selection().setSidebarSelection(SidebarItem::project("my-app"));
    w->model().deletionArea().deleteSecret(deleted);
    return w;
}

std::unique_ptr<QWidget> restoreConflict(bool settings) {
    auto host = projects();
    AppModel& model = *host->model;
    if (settings) {
        TrashEntry entry;
        entry.project = "my-app";
        entry.name = "my-app";
        entry.kind = TrashEntry::Kind::project;
        model.deletionArea().setPendingRestoreConflicts(
            {{QUuid::createUuid(), entry, "",
              "my-app has other settings now than when it was deleted."}});
    } else {
        model.deletionArea().deleteSecrets(
            {host->summary("my-app/API_KEY"), host->summary("my-app/SENTRY_DSN")});
        // Taken again by files of the same names: other secrets than the kept ones.
        host->add("my-app", "API_KEY", "api-key.txt");
        host->add("my-app", "SENTRY_DSN", "sentry.txt");
        model.reload();
        model.deletionArea().restoreTrashEntries(model.library().trashEntries());
    }
    auto* box = WindowConfirmations::restoreConflict(model, nullptr);
    return standalone(box, std::move(host));
}

std::unique_ptr<HostedWindow> recentlyDeleted(const std::function<void(Host&)>& fill) {
    auto host = std::make_unique<Host>();
    fill(*host);
    auto w = std::make_unique<HostedWindow>(std::move(host));
    w->model().selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    return w;
}

void deletedRows(Host& host) {
    host.add("my-app", "STRIPE_KEY");
    host.add("my-app", "TLS_CERT", "server.pem");
    host.add("website", "API_TOKEN");
    host.add("website", "ANALYTICS_ID");
    host.add("shared", "SENTRY_DSN");
    AppModel& model = *host.model;
    model.reload();
    model.deletionArea().deleteSecret(host.summary("shared/SENTRY_DSN"));
    model.deletionArea().deleteSecret(host.summary("my-app/TLS_CERT"));
    model.deletionArea().deleteProject("website");
    model.deletionArea().deleteSecret(host.summary("my-app/STRIPE_KEY"));
    // The banner has had its time.
    model.deletionArea().setUndoBannerHiddenID(model.deletionArea().lastDeletion()->id);
}

// The deleted rows, and the project web with an item another program stored without a name;
// with `upperCaseService` also a project's own item under a service no project may have.
void deletedRowsAndUnreadableItems(Host& host, bool upperCaseService) {
    deletedRows(host);
    auto& store = *host.store;
    store.addRawItem({store.service("web"), "__project__", std::nullopt, {}, {}});
    store.addRawItem({store.service("web"), "", std::nullopt, toBytes("blank"), {}});
    if (upperCaseService)
        store.addRawItem({store.service("UPPER"), "__project__", std::nullopt, {}, {}});
    host.model->reload();
}

// A project's items, its own item first as the store needs it.
std::vector<RawItem> projectItems(Host& host, const std::string& project) {
    auto items = host.store->rawItems(host.store->service(project));
    std::stable_partition(items.begin(), items.end(), [](const RawItem& item) {
        return item.account == Project::markerAccount;
    });
    return items;
}

// Selects the first row the predicate picks.
void selectRow(HostedWindow& w, const std::function<bool(const TrashRow&)>& pick) {
    for (const auto& row : w.model().deletionArea().trashRows())
        if (pick(row)) {
            w.window().recentlyDeleted()->select(row.id);
            return;
        }
}

const gallery::Registrar scenes{{
    {"move-clash", "one-secret",
     [](SceneContext&) { return moveClash({"my-app/API_KEY"}, {"my-app/API_KEY"}); }},
    {"move-clash", "one-of-two",
     [](SceneContext&) {
         return moveClash({"my-app/API_KEY", "my-app/DATABASE_URL"}, {"my-app/API_KEY"});
     }},
    {"move-clash", "two-of-three",
     [](SceneContext&) {
         return moveClash({"my-app/API_KEY", "my-app/DATABASE_URL", "my-app/SENTRY_DSN"},
                          {"my-app/API_KEY", "my-app/SENTRY_DSN"});
     }},
    {"delete-secrets", "one", [](SceneContext&) { return deleteSecrets({"my-app/API_KEY"}); }},
    {"delete-secrets", "several",
     [](SceneContext&) {
         return deleteSecrets({"my-app/API_KEY", "my-app/SENTRY_DSN"});
     }},
    {"discard-edits", "unsaved",
     [](SceneContext&) {
         auto host = projects();
         host->model->selection().setSelectedProject("my-app");
         host->model->selection().setSelectedSecretIDs({"my-app/API_KEY"});
         auto* box = WindowConfirmations::discardEdits(
             *host->model, Navigation::sidebar(SidebarItem::project("shared")), nullptr);
         return standalone(box, std::move(host));
     }},
    {"restore-conflict", "name-taken-two-waiting",
     [](SceneContext&) { return restoreConflict(false); }},
    {"restore-conflict", "settings-differ", [](SceneContext&) { return restoreConflict(true); }},
    {"undo-banner", "after-deletion",
     [](SceneContext&) { return std::unique_ptr<QWidget>(afterDeletingApiKey()); }},
    {"undo-banner", "a-duplicate-takes-its-place",
     [](SceneContext&) {
         auto w = afterDeletingApiKey();
         // As after deleting a secret that another program had stored twice.
         auto record = *w->model().deletionArea().lastDeletion();
         record.message += " A duplicate now takes its place.";
         w->model().deletionArea().setLastDeletion(record);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "empty", [](SceneContext&) { return recentlyDeleted([](Host&) {}); }},
    {"recently-deleted", "could-not-be-read",
     [](SceneContext&) {
         auto w = recentlyDeleted([](Host&) {});
         w->model().library().setTrashListingProblem("The keyring is locked.");
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "rows-value-selected",
     [](SceneContext&) {
         auto w = recentlyDeleted(deletedRows);
         selectRow(*w, [](const TrashRow& row) { return row.title() == "STRIPE_KEY"; });
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "value-revealed",
     [](SceneContext&) {
         auto w = recentlyDeleted(deletedRows);
         selectRow(*w, [](const TrashRow& row) { return row.title() == "STRIPE_KEY"; });
         if (auto* value = w->window().recentlyDeleted()->details()->findChild<TrashValue*>())
             value->toggleReveal();
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // Copies kept by a deletion that stopped before deleting: the secrets are still in place.
    {"recently-deleted", "still-in-place",
     [](SceneContext&) {
         auto w = recentlyDeleted([](Host& host) {
             deletedRows(host);
             host.add("my-app", "DATABASE_URL");
             host.add("mobile", "PUSH_KEY");
             host.add("mobile", "APP_SECRET");
             const auto items = projectItems(host, "mobile");
             const SafeStore& safe = host.model->safe();
             safe.keepVerifiedCopy(
                 *host.store->rawItem(host.store->service("my-app"), "DATABASE_URL"), "my-app",
                 "DATABASE_URL", TrashEntry::Kind::secret, TrashEntry::Reason::replaced, {});
             safe.deleteProject("mobile");
             for (const auto& item : items)
                 host.store->addRawItem(item);
         });
         selectRow(*w, [](const TrashRow& row) { return row.title() == "DATABASE_URL"; });
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "project-still-in-place",
     [](SceneContext&) {
         auto w = recentlyDeleted([](Host& host) {
             deletedRows(host);
             host.add("mobile", "PUSH_KEY");
             host.add("mobile", "APP_SECRET");
             const auto items = projectItems(host, "mobile");
             host.model->safe().deleteProject("mobile");
             for (const auto& item : items)
                 host.store->addRawItem(item);
         });
         selectRow(*w, [](const TrashRow& row) { return row.title() == "mobile (2 secrets)"; });
         if (auto* toggle = w->window().recentlyDeleted()->details()->findChild<QToolButton*>())
             toggle->setChecked(true);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "project-secrets-open",
     [](SceneContext&) {
         auto w = recentlyDeleted(deletedRows);
         selectRow(*w, [](const TrashRow& row) { return row.entries.front().batch.has_value(); });
         if (auto* toggle = w->window().recentlyDeleted()->details()->findChild<QToolButton*>())
             toggle->setChecked(true);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "kept-file-selected",
     [](SceneContext&) {
         auto w = recentlyDeleted(deletedRows);
         selectRow(*w, [](const TrashRow& row) { return row.title() == "TLS_CERT"; });
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // A kept file whose name is one run of letters longer than a line: shortened in its middle.
    {"recently-deleted", "kept-file-of-a-long-name",
     [](SceneContext&) {
         auto w = recentlyDeleted([](Host& host) {
             host.add("my-app", "TLS_CERT", std::string(243, 'm') + ".pem");
             host.model->reload();
             host.model->deletionArea().deleteSecret(host.summary("my-app/TLS_CERT"));
             host.model->deletionArea().setUndoBannerHiddenID(
                 host.model->deletionArea().lastDeletion()->id);
         });
         selectRow(*w, [](const TrashRow& row) { return row.title() == "TLS_CERT"; });
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "unreadable-keyring-items",
     [](SceneContext&) {
         return recentlyDeleted([](Host& host) { deletedRowsAndUnreadableItems(host, true); });
     }},
    {"recently-deleted", "one-unreadable-keyring-item",
     [](SceneContext&) {
         return recentlyDeleted([](Host& host) { deletedRowsAndUnreadableItems(host, false); });
     }},
    {"recently-deleted", "out-of-date",
     [](SceneContext&) {
         auto w = recentlyDeleted(deletedRows);
         w->model().library().setTrashListingProblem("The keyring is locked.");
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"recently-deleted", "delete-now-confirmation",
     [](SceneContext&) {
         auto host = std::make_unique<Host>();
         deletedRows(*host);
         auto* box = RecentlyDeletedView::confirmationBox(
             *host->model, TrashTexts::deleteNowTitle("this unreadable entry"), "Delete Now",
             nullptr);
         return standalone(box, std::move(host));
     }},
    {"recently-deleted", "empty-confirmation",
     [](SceneContext&) {
         auto host = std::make_unique<Host>();
         deletedRows(*host);
         auto* box = RecentlyDeletedView::confirmationBox(*host->model, "Empty Recently Deleted?",
                                                          "Empty", nullptr);
         return standalone(box, std::move(host));
     }},
}};

} // namespace
