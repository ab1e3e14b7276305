// Moving keys between the keyring and .env files: the Export sheet while git is asked, with git's
// warnings, after a change since it opened, while the owner is asked, with more keys than its card
// shows at once, and with long rules and file names; the owner's password dialog for an export;
// and the Import sheet empty, with its preview, with the keyboard in a long preview and on a short
// one's first header, after a key appeared, from a long folder and with a path that would turn
// the text around.

#include "app/application/AppModel.h"
#include "app/model/DisplayPath.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/TimerScheduler.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ExportTexts.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/ProjectExport.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/ImportSheet.h"
#include "core/store/InMemoryStore.h"
#include "kit/SelectableText.h"
#include "tests/app/support/QuietServices.h"
#include "tests/gallery/Gallery.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// A model over an in-memory store holding my-app, whose folder is ~/code/my-app in the scene's
// home folder, and the sheet the scene shows.
class TransferScene : public QWidget {
  public:
    TransferScene() {
        home = std::filesystem::path(folder_.path().toStdString()) / "home";
        std::filesystem::create_directories(home / "code" / "my-app");
        settings_ = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        settings_->setText("onboardingState", "notNeeded");
        AppModel::Setup setup;
        setup.store = store_;
        setup.history = FileHistory::atHome(home, std::nullopt);
        setup.defaults = settings_.get();
        setup.home = home;
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>(Date{787'000'000});
        setup.scheduler = std::make_shared<TimerScheduler>();
        setup.clipboard = std::make_shared<fakes::FakeClipboard>();
        fakes::fillQuietServices(setup);
        model_ = std::make_unique<AppModel>(setup);

        store_->createProject("my-app");
        for (const char* name : {"OPENAI_API_KEY", "DATABASE_URL", "STRIPE_SECRET_KEY"})
            store_->addSecret({"my-app", name, toBytes("value"), {}});
        SecretMetadata file;
        file.kind = SecretKind::file;
        file.filename = "service-account.json";
        store_->addSecret({"my-app", "SERVICE_ACCOUNT_PATH", toBytes("{}"), file});
        model_->reload();
    }
    ~TransferScene() override {
        delete content_;
        model_.reset();
    }

    AppModel& model() { return *model_; }
    void addToMyApp(std::initializer_list<const char*> names) {
        for (const char* name : names)
            store_->addSecret({"my-app", name, toBytes("value"), {}});
        model_->reload();
    }

    // The open export of my-app to ~/code/my-app/.env, as it stands right after opening.
    ExportSession session() {
        ExportSession session;
        session.id = QUuid::createUuid();
        session.project = "my-app";
        session.destination.folder = home / "code" / "my-app";
        session.destination.name = ".env";
        session.plan =
            ProjectExport::planOf(*store_, "my-app", EnvExportKind::values, model_->now()());
        return session;
    }
    void showExport(ExportSession session) {
        model_->exportArea().setPendingExport(std::move(session));
        show(new ExportSheet(model_->exportArea()));
    }
    ImportSheet* showImport(std::optional<std::filesystem::path> file = std::nullopt) {
        auto* sheet = new ImportSheet(model_->importArea(), "my-app", std::move(file));
        show(sheet);
        return sheet;
    }

    std::filesystem::path home;

  private:
    void show(QDialog* sheet) {
        sheet->setWindowFlags(Qt::Widget);
        sheet->setAutoFillBackground(true);
        content_ = sheet;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
    }

    QTemporaryDir folder_;
    std::shared_ptr<InMemoryStore> store_ = std::make_shared<InMemoryStore>();
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppModel> model_;
    QWidget* content_ = nullptr;
};

std::unique_ptr<QWidget>
exportScene(const std::function<void(TransferScene&, ExportSession&)>& set) {
    auto scene = std::make_unique<TransferScene>();
    ExportSession session = scene->session();
    set(*scene, session);
    scene->showExport(std::move(session));
    return scene;
}

void answered(ExportSession& session, GitStatus status) {
    session.gitChecking = false;
    session.git = status;
}

// An export of eleven keys, git answered; `atTheEnd`: the list scrolled to its last row.
std::unique_ptr<QWidget> exportOfElevenKeys(bool atTheEnd) {
    auto scene = std::make_unique<TransferScene>();
    scene->addToMyApp({"AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "GITHUB_TOKEN", "REDIS_URL",
                       "SENTRY_DSN", "SLACK_WEBHOOK_URL", "TWILIO_AUTH_TOKEN", "WEBHOOK_SECRET"});
    ExportSession session = scene->session();
    answered(session, GitStatus::ignored);
    scene->showExport(std::move(session));
    if (atTheEnd) {
        auto* list = scene->findChild<ExportKeyCard*>()->findChild<QScrollArea*>();
        // Once the list has its size.
        QTimer::singleShot(0, list, [list] {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        });
    }
    return scene;
}

// The Export sheet as a window of its own, as the application shows it: on the gallery's screen,
// 800 pixels high as one of 1280 by 800 is, it fits itself to the room there. The scene that
// holds its model stays hidden and goes with the sheet.
std::unique_ptr<QWidget>
exportWindow(const std::function<void(TransferScene&, ExportSession&)>& set) {
    auto* scene = new TransferScene;
    ExportSession session = scene->session();
    set(*scene, session);
    scene->model().exportArea().setPendingExport(std::move(session));
    auto sheet = std::make_unique<ExportSheet>(scene->model().exportArea());
    QObject::connect(sheet.get(), &QObject::destroyed, [scene] { delete scene; });
    return sheet;
}

// git tracks the .env that the export of eleven keys would replace, in a repository `folders`
// folders of the longest name deep: the command shows whole while the screen has room for it, and
// scrolls in the room left once it hasn't.
std::unique_ptr<QWidget> trackedUnderALongPath(int folders) {
    return exportWindow([folders](TransferScene& scene, ExportSession& s) {
        scene.addToMyApp({"AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "GITHUB_TOKEN", "REDIS_URL",
                          "SENTRY_DSN", "SLACK_WEBHOOK_URL", "TWILIO_AUTH_TOKEN",
                          "WEBHOOK_SECRET"});
        s.plan = ProjectExport::planOf(scene.model().store(), "my-app", EnvExportKind::values,
                                       scene.model().now()());
        answered(s, GitStatus::tracked);
        std::filesystem::path root = scene.home / "code";
        for (int i = 0; i < folders; ++i) {
            std::string name = "customer-" + std::to_string(i + 1) + "-";
            while (name.size() < 255)
                name += "monorepo-";
            root /= name.substr(0, 255);
        }
        s.repoRoot = root;
        s.destination.folder = root / "apps" / "web";
        s.destination.existing = FileID{1, 2};
    });
}

std::unique_ptr<QWidget> importScene(const std::function<void(ImportSheet&)>& set) {
    auto scene = std::make_unique<TransferScene>();
    ImportSheet* sheet = scene->showImport();
    set(*sheet);
    return scene;
}

// A .env longer than the preview shows at once; once on screen the keyboard is in the preview,
// where the sheet puts it when it opens.
std::unique_ptr<QWidget> importOfALongFile() {
    auto scene = importScene([](ImportSheet& sheet) {
        std::string text;
        for (int i = 1; i <= 40; ++i)
            text += "SERVICE_" + std::to_string(i) + "_TOKEN=value\n";
        sheet.session().parseSource(text, "~/code/my-app/.env");
    });
    QWidget* shown = scene.get();
    QTimer::singleShot(0, shown, [shown] { shown->activateWindow(); });
    return scene;
}

// A short .env: the keyboard on the preview's first header, whose frame leaves its text whole.
std::unique_ptr<QWidget> importWithTheKeyboardOnTheFirstHeader() {
    auto scene = importScene([](ImportSheet& sheet) {
        sheet.session().parseSource("OPENAI_API_KEY=sk-new\nREDIS_URL=redis://localhost:6379\n"
                                    "SENTRY_DSN=https://sentry.example/1\nexport =broken\n",
                                    "~/code/my-app/.env");
    });
    QWidget* shown = scene.get();
    QTimer::singleShot(0, shown, [shown] { shown->activateWindow(); });
    return scene;
}

// The same, the keyboard moved down the preview to a key, as Down moves it.
std::unique_ptr<QWidget> importWithTheKeyboardOnAKey() {
    auto scene = importWithTheKeyboardOnTheFirstHeader();
    QWidget* shown = scene.get();
    QTimer::singleShot(0, shown, [shown] {
        if (auto* sheet = shown->findChild<ImportSheet*>())
            sheet->preview()->setCurrentIndex(sheet->preview()->model()->index(2, 0));
    });
    return scene;
}

// A preview of a file whose folder's name holds a right-to-left override, as a link opens it:
// the From line shows the path escaped, in the order it has, instead of "…/xvne./env.txt".
// (The label is made as a link's path is labelled.)
std::unique_ptr<QWidget> importOfAPathThatTurnsAround() {
    auto scene = std::make_unique<TransferScene>();
    const auto file = scene->home / "code" / "x\u202Etxt.vne" / ".env";
    scene->showImport()->session().parseSource(
        "OPENAI_API_KEY=sk-new\nREDIS_URL=redis://localhost:6379\n",
        displayPathInHome(file, scene->home));
    return scene;
}

// A folder's name as long as the rules allow, most of it one run of letters no line can break.
std::string longFolder(int number) {
    return "customer-" + std::to_string(number) + "-" + std::string(243, 'm');
}

const char* const kPreview = "OPENAI_API_KEY=sk-new\nSENTRY_DSN=https://sentry.example/1\n"
                             "REDIS_URL=redis://localhost:6379\nSERVICE_ACCOUNT_PATH=./sa.json\n"
                             "SENTRY_DSN=https://sentry.example/2\nexport =broken\n";

const gallery::Registrar scenes{{
    {"export-sheet", "checking",
     [](SceneContext&) { return exportScene([](auto&, ExportSession&) {}); }},
    {"export-sheet", "not-ignored",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::notIgnored);
             s.repoRoot = scene.home / "code" / "my-app";
             s.gitignoreRule = "/.env";
         });
     }},
    // A rule too long for its button: shortened in its middle, the button still says what it
    // does.
    {"export-sheet", "not-ignored-long-rule",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::notIgnored);
             s.repoRoot = scene.home / "code";
             s.gitignoreRule = "/customer-portal/services/billing-gateway/deploy/staging/.env";
         });
     }},
    {"export-sheet", "not-ignored-longest-rule-at-1280x800",
     [](SceneContext&) {
         return exportWindow([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::notIgnored);
             s.repoRoot = scene.home / "code";
             std::string rule;
             for (int i = 0; i < 15; ++i)
                 rule += "/customer-" + std::to_string(i + 1) + "-" + std::string(243, 'm');
             s.gitignoreRule = rule + "/.env";
         });
     }},
    {"export-sheet", "rule-added",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::ignored);
             s.repoRoot = scene.home / "code" / "my-app";
             s.gitignoreRule = "/.env";
             s.notice = "Added /.env to .gitignore. Undo it in Settings > File Changes.";
         });
     }},
    // The rule for a .env in a folder of the long name, added: the notice shortens the rule in
    // its middle.
    {"export-sheet", "long-rule-added",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::ignored);
             s.repoRoot = scene.home / "code";
             s.destination.folder = scene.home / "code" / longFolder(1);
             const std::string rule = "/" + longFolder(1) + "/.env";
             s.gitignoreRule = rule;
             s.notice = "Added " + ExportTexts::shownRule(rule) +
                        " to .gitignore. Undo it in Settings > File Changes.";
         });
     }},
    // A file of a long name already there, which git would commit.
    {"export-sheet", "existing-file-of-a-long-name",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::notIgnored);
             s.repoRoot = scene.home / "code";
             s.destination.name = std::string(243, 'm') + ".env";
             s.destination.existing = FileID{1, 2};
             s.gitignoreRule = "/my-app/" + s.destination.name;
         });
     }},
    {"export-sheet", "tracked",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::tracked);
             s.repoRoot = scene.home / "code" / "my-app";
         });
     }},
    // The untrack command for a repository whose path holds a quote, a backslash, a line feed
    // and a right-to-left override: quoted so that it shows each of them and runs as shown.
    {"export-sheet", "tracked-odd-path",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::tracked);
             s.repoRoot = scene.home / "code" / "it's a\\b\nc\u202Ed";
             s.destination.folder = *s.repoRoot;
         });
     }},
    {"export-sheet", "tracked-long-path-at-1280x800",
     [](SceneContext&) { return trackedUnderALongPath(3); }},
    {"export-sheet", "tracked-longest-path-at-1280x800",
     [](SceneContext&) { return trackedUnderALongPath(14); }},
    // Tab has reached the command: its box shows the focus.
    {"export-sheet", "tracked-command-focused",
     [](SceneContext&) {
         auto sheet = exportWindow([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::tracked);
             s.repoRoot = scene.home / "code" / "my-app";
         });
         auto* shown = static_cast<ExportSheet*>(sheet.get());
         gallery::focusOnceShown(shown, [shown] { return shown->untrackCommand(); });
         return sheet;
     }},
    {"export-sheet", "git-unknown",
     [](SceneContext&) {
         return exportScene([](auto&, ExportSession& s) { answered(s, GitStatus::unknown); });
     }},
    {"export-sheet", "changed-since",
     [](SceneContext&) {
         return exportScene([](auto&, ExportSession& s) {
             answered(s, GitStatus::ignored);
             s.destination.existing = FileID{1, 2};
             s.problem = ExportTexts::changedSinceOpened;
         });
     }},
    {"export-sheet", "writing",
     [](SceneContext&) {
         return exportScene([](TransferScene& scene, ExportSession& s) {
             answered(s, GitStatus::ignored);
             scene.model().exportArea().setExportApproving(true);
         });
     }},
    // More keys than the card shows at once: the list fills the card and scrolls within it...
    {"export-sheet", "eleven-keys", [](SceneContext&) { return exportOfElevenKeys(false); }},
    // ... down to its last row, whole.
    {"export-sheet", "eleven-keys-at-the-end",
     [](SceneContext&) { return exportOfElevenKeys(true); }},
    {"authentication-dialog", "export",
     [](SceneContext&) {
         return std::make_unique<AuthenticationDialog>(
             "export 3 keys from my-app to ~/code/my-app/.env", "ada");
     }},
    {"import-sheet", "empty", [](SceneContext&) { return importScene([](ImportSheet&) {}); }},
    {"import-sheet", "buckets",
     [](SceneContext&) {
         return importScene([](ImportSheet& sheet) {
             sheet.session().parseSource(kPreview, "~/code/my-app/.env");
         });
     }},
    {"import-sheet", "keyboard-in-a-long-preview",
     [](SceneContext&) { return importOfALongFile(); }},
    {"import-sheet", "keyboard-on-the-first-header",
     [](SceneContext&) { return importWithTheKeyboardOnTheFirstHeader(); }},
    {"import-sheet", "keyboard-on-a-key",
     [](SceneContext&) { return importWithTheKeyboardOnAKey(); }},
    {"import-sheet", "link-path-with-a-right-to-left-override",
     [](SceneContext&) { return importOfAPathThatTurnsAround(); }},
    // From a file in a folder of the long name: the line shortens the name in its middle.
    {"import-sheet", "from-a-long-folder",
     [](SceneContext&) {
         return importScene([](ImportSheet& sheet) {
             sheet.session().parseSource(kPreview, "~/code/" + longFolder(1) + "/.env");
         });
     }},
    {"import-sheet", "missing-file-in-a-long-folder",
     [](SceneContext&) {
         auto scene = std::make_unique<TransferScene>();
         const auto file = scene->home / "code" / longFolder(1) / ".env";
         scene->showImport()->session().readSourceFile(file);
         return scene;
     }},
    {"import-sheet", "appeared",
     [](SceneContext&) {
         return importScene([](ImportSheet& sheet) {
             sheet.session().parseSource("OPENAI_API_KEY=sk-new\nREDIS_URL=redis://x\n",
                                         "~/code/my-app/.env");
             const auto importable = sheet.session().buckets(*sheet.session().result()).importable;
             ImportOutcome outcome;
             outcome.imported = 1;
             outcome.appeared = {"REDIS_URL"};
             sheet.session().finishImport(outcome, importable, "my-app");
         });
     }},
}};

} // namespace
