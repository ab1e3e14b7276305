// The main window over an in-memory store: empty, with projects and tags (and Recently Deleted
// chosen below them), the tag bar after switching between projects, a selected row with more tags
// than fit, a selected secret whose name another program filled with control characters,
// searching, with two secrets selected, with the keyboard in the secret list (also after a delete
// and after its undo), in Recently Deleted and on Sort By and the search field (their focus rings),
// Recently Deleted after a secret another program
// named against the rules came back from it, while changes are paused, with a thousand
// secrets scrolled down, and the undo banner over a long list's rows.

#include "app/application/AppModel.h"
#include "app/deleting/DeletionModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/ListHeader.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "core/store/InMemoryStore.h"
#include "core/store/SecretMetadata.h"
#include "kit/StartingFocus.h"
#include "tests/app/support/FakeServices.h"
#include "tests/gallery/Gallery.h"
#include "tests/gallery/ModelWindow.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace orrindel;
using gallery::ModelWindow;
using gallery::SceneContext;

void addThreeProjects(ModelWindow& w) {
    w.add("shared", "OPENAI_API_KEY", {"ai"}, "Team key");
    w.add("shared", "SENTRY_DSN");
    w.add("my-app", "DATABASE_URL", {"prod", "db"}, "Primary database");
    w.add("my-app", "OPENAI_API_KEY", {"ai"});
    w.add("my-app", "STRIPE_KEY", {"prod"});
    w.add("website", "API_TOKEN", {}, "Deploy hook");
    w.add("website", "ANALYTICS_ID");
}

// Long and short lists with different tags, for switching between them while the bar shows.
void addTaggedProjects(ModelWindow& w) {
    for (int i = 0; i < 14; ++i) {
        w.add("billing", "STRIPE_KEY_" + std::to_string(i), {"prod", "staging"});
        w.add("website", "DEPLOY_TOKEN_" + std::to_string(i), {"deploy"});
    }
    w.add("cli", "NPM_TOKEN", {"ci", "local", "nightly"});
}

// The three projects in the window, with my-app chosen.
std::unique_ptr<ModelWindow> myAppChosen() {
    auto w = std::make_unique<ModelWindow>();
    addThreeProjects(*w);
    w->open();
    w->model().selection().setSidebarSelection(SidebarItem::project("my-app"));
    return w;
}

// The keyboard in my-app's list after its middle secret was deleted, and the deletion undone when
// `undone`.
std::unique_ptr<QWidget> keyboardAfterDeleting(bool undone) {
    auto w = myAppChosen();
    w->model().selection().setSelectedSecretIDs({"my-app/OPENAI_API_KEY"});
    w->model().deletionArea().deleteSecret(w->model().selection().selectedSummaries()[0]);
    if (undone)
        w->model().deletionArea().undoLastDeletion();
    kit::startingFocus(w->window().secretList()->list());
    return w;
}

// my-app chosen among the three projects, filtered by `tag` when one is given, with the keyboard
// on what `control` finds in the window once it shows.
std::unique_ptr<QWidget> myAppFocusedOn(std::function<QWidget*(MainWindow&)> control,
                                        std::optional<std::string> tag = std::nullopt) {
    auto w = myAppChosen();
    if (tag)
        w->model().selection().setTagFilter(std::move(tag));
    gallery::focusOnceShown(w.get(),
                            [&window = w->window(), control]() { return control(window); });
    return w;
}

const gallery::Registrar scenes{{
    {"main-window", "empty",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         w->open();
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "projects-and-tags",
     [](SceneContext&) { return std::unique_ptr<QWidget>(myAppChosen()); }},
    {"main-window", "recently-deleted-below-tags",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         w->open();
         w->model().selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "tag-bar-after-switching-projects",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addTaggedProjects(*w);
         w->open();
         // Switched while the window shows, as a user does: the bar is rebuilt on screen.
         w->show();
         for (const char* project : {"billing", "website", "cli", "website", "billing"}) {
             w->model().selection().setSidebarSelection(SidebarItem::project(project));
             QApplication::processEvents();
         }
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "undo-banner-over-rows",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addTaggedProjects(*w);
         w->open();
         w->model().selection().setSidebarSelection(SidebarItem::project("billing"));
         const auto summaries = w->model().library().allSummaries();
         for (const auto& summary : summaries)
             if (summary.name == "STRIPE_KEY_0")
                 w->model().deletionArea().deleteSecret(summary);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // Seven tags in a row's width: as many as fit, then the count of the rest; the row is
    // selected, so its highlight shows too.
    {"main-window", "row-with-more-tags-than-fit",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         w->add("mobile", "STRIPE_KEY",
                {"api", "prod", "billing", "eu-west", "rotated", "mobile", "third-party"},
                "Primary key");
         w->add("mobile", "DB_URL", {"prod", "db"});
         w->add("mobile", "SENTRY_DSN");
         w->open();
         w->model().selection().setSidebarSelection(SidebarItem::project("mobile"));
         w->model().selection().setSelectedSecretIDs({"mobile/STRIPE_KEY"});
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // Another program stored a secret whose name holds a line feed, a terminal's escape and a
    // right-to-left override, with such a tag, beside a file secret with such a file name: each
    // shows escaped, in the row, the sidebar and the detail.
    {"main-window", "foreign-name-selected",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         SecretMetadata tagged;
         tagged.tags = std::vector<std::string>{"prod\u202Eved"};
         w->store->addRawItem({w->store->service("my-app"), "API\n\x1b[31mKEY\u202Etxt.exe",
                               std::nullopt, toBytes("value"),
                               toBytes(encodeSecretMetadata(tagged))});
         SecretMetadata file;
         file.kind = SecretKind::file;
         file.filename = "cert\u202Etxt.pem";
         w->add("my-app", "TLS_CERT", file);
         w->open();
         w->model().selection().setSidebarSelection(SidebarItem::project("my-app"));
         w->model().selection().setSelectedSecretIDs({"my-app/API\n\x1b[31mKEY\u202Etxt.exe"});
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "searching",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         auto& window = w->open();
         window.searchField()->setText("api");
         w->model().selection().setSearch("api");
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "two-selected",
     [](SceneContext&) {
         auto w = myAppChosen();
         w->model().selection().setSelectedSecretIDs({"my-app/DATABASE_URL", "my-app/STRIPE_KEY"});
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // The keyboard in the list: the selected row, and the current row it moved to without
    // selecting (Ctrl+Down), each shown.
    {"main-window", "list-focused-current-row",
     [](SceneContext&) {
         auto w = myAppChosen();
         w->model().selection().setSelectedSecretIDs({"my-app/DATABASE_URL"});
         auto* list = w->window().secretList()->list();
         list->selectionModel()->setCurrentIndex(list->model()->index(2, 0),
                                                 QItemSelectionModel::NoUpdate);
         kit::startingFocus(list);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // A row deleted from the keyboard: the one that took its place is the keyboard's now, and the
    // selection.
    {"main-window", "list-focused-after-a-delete",
     [](SceneContext&) { return keyboardAfterDeleting(false); }},
    // ... and taken back: the restored secret's row is the keyboard's and the selection again.
    {"main-window", "list-focused-after-an-undo",
     [](SceneContext&) { return keyboardAfterDeleting(true); }},
    // Tabbed into with nothing selected: the first row is the keyboard's place.
    {"main-window", "recently-deleted-focused",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         auto& window = w->open();
         for (const auto& summary : w->model().library().allSummaries())
             if (summary.id() == "my-app/STRIPE_KEY")
                 w->model().deletionArea().deleteSecret(summary);
         w->model().selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         if (RecentlyDeletedView* trash = window.recentlyDeleted())
             kit::startingFocus(trash->list());
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    // The keyboard on the sidebar's chosen project, and on the list's Add Secret button: each
    // shows the focus ring.
    {"main-window", "sidebar-project-focused",
     [](SceneContext&) {
         return myAppFocusedOn(
             [](MainWindow& window) -> QWidget* { return window.sidebar()->list(); });
     }},
    {"main-window", "add-secret-focused",
     [](SceneContext&) {
         return myAppFocusedOn(
             [](MainWindow& window) -> QWidget* { return window.secretList()->addSecretButton(); });
     }},
    // The keyboard on Sort By, beside Add Secret, and in the search field: each shows the focus
    // ring.
    {"main-window", "sort-by-focused",
     [](SceneContext&) {
         return myAppFocusedOn(
             [](MainWindow& window) -> QWidget* { return window.secretList()->sortButton(); });
     }},
    {"main-window", "search-focused",
     [](SceneContext&) {
         return myAppFocusedOn([](MainWindow& window) -> QWidget* { return window.searchField(); });
     }},
    // The keyboard on the tag strip: the chosen chip shows the focus ring.
    {"main-window", "tag-chip-focused",
     [](SceneContext&) {
         return myAppFocusedOn(
             [](MainWindow& window) -> QWidget* {
                 for (TagChipButton* chip : window.secretList()->header()->chips())
                     if (chip->isChecked())
                         return chip;
                 return nullptr;
             },
             "prod");
     }},
    // A secret that another program named KEY-03 was deleted with another and then restored: it
    // left Recently Deleted, where the other stays, and nothing failed.
    {"main-window", "recently-deleted-after-restoring-a-foreign-named-secret",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         w->store->addRawItem({w->store->service("my-app"), "KEY-03",
                               std::string("Another program's item"), toBytes("theirs"),
                               toBytes(R"({"kind":"text"})")});
         w->open();
         // Copies: each change reloads the library.
         const auto summaries = w->model().library().allSummaries();
         for (const auto& summary : summaries)
             if (summary.id() == "my-app/STRIPE_KEY" || summary.id() == "my-app/KEY-03")
                 w->model().deletionArea().deleteSecret(summary);
         const auto entries = w->model().library().trashEntries();
         for (const auto& entry : entries)
             if (entry.name == "KEY-03")
                 w->model().deletionArea().restoreTrashEntries({entry});
         w->model().selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "paused",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         addThreeProjects(*w);
         w->open();
         w->model().onboardingArea().setAwaitingSync(true);
         return std::unique_ptr<QWidget>(std::move(w));
     }},
    {"main-window", "thousand-secrets",
     [](SceneContext&) {
         auto w = std::make_unique<ModelWindow>();
         for (int project = 0; project < 50; ++project) {
             for (int secret = 0; secret < 20; ++secret) {
                 w->add("project-" + std::to_string(project), "SECRET_" + std::to_string(secret),
                        secret % 3 == 0 ? std::vector<std::string>{"tag-" + std::to_string(secret)}
                                        : std::vector<std::string>{});
             }
         }
         auto& window = w->open();
         w->model().selection().setSearch("secret_1");
         window.searchField()->setText("secret_1");
         // Once the rows are laid out on screen.
         auto* list = window.secretList()->list();
         QTimer::singleShot(0, list, [list] {
             list->scrollTo(list->model()->index(list->model()->rowCount() / 2, 0),
                            QAbstractItemView::PositionAtTop);
         });
         return std::unique_ptr<QWidget>(std::move(w));
     }},
}};

} // namespace
