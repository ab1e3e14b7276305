// Backups: the Backups tab off, on, busy and failing, and before the keyring has answered; the
// restore sheet's three steps (and an outcome naming a secret and its copy in Recently Deleted);
// the four password sheets with their errors, and the turn-on sheet refused a folder. Each scene
// runs the real backup controller on an in-memory store in a temporary home folder.

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupRestoreSession.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/backups/views/BackupSettingsView.h"
#include "app/backups/views/ChangePasswordSheet.h"
#include "app/backups/views/ConfirmPasswordSheet.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/backups/views/VerifySheet.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/TimerScheduler.h"
#include "core/backup/BackupCrypto.h"
#include "core/store/InMemoryStore.h"
#include "core/store/SafeStore.h"
#include "tests/app/support/QuietServices.h"
#include "tests/gallery/Gallery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <fstream>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// turnOn() sets this as the backup password, so scenes that should succeed type it again and the
// others type something else.
constexpr const char* password = "correct horse battery";

// Real background work that can be held back, so a scene can show an action still running.
class HoldingRunner : public BackgroundRunner {
  public:
    bool hold = false;
    void run(WorkPriority priority, std::shared_ptr<Mailbox> mailbox, std::function<void()> work,
             std::function<void()> finish) override {
        // Held work is dropped, not queued: neither `work` nor `finish` ever runs, even after
        // `hold` is cleared. The action that handed it in therefore stays unfinished for the rest
        // of the scene.
        if (hold)
            return;
        pool_.run(priority, std::move(mailbox), std::move(work), std::move(finish));
    }

  private:
    ThreadPoolRunner pool_;
};

// Runs the event loop until the condition holds (a minute at most).
void waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    // Callbacks that reach this thread through the event loop arrive while events are processed,
    // so a plain sleep would never see the condition change. When the minute is over it returns
    // without an error, and the scene is shown as it stands.
    while (!condition() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

template <class T> void finish(const std::function<void(Done<T>)>& start) {
    bool ended = false;
    // The result is thrown away, so a failure ends the wait just as a success does. The failing
    // scene relies on that.
    start([&ended](Result<T>) { ended = true; });
    waitUntil([&] { return ended; });
}

// A model and a backup controller over an in-memory store in a temporary home, showing one view.
class BackupScene : public QWidget {
  public:
    // `keyReading`: the keyring never answers the backup key's read handed in at the start.
    explicit BackupScene(bool keyReading = false) {
        // The home is a subfolder, so the settings file beside it does not show up inside the home
        // that the model works on.
        home = std::filesystem::path(folder_.path().toStdString()) / "home";
        std::filesystem::create_directories(home);
        settings_ = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        settings_->setText("onboardingState", "notNeeded");
        AppModel::Setup setup;
        setup.store = store;
        setup.history = FileHistory::atHome(home, std::nullopt);
        setup.defaults = settings_.get();
        setup.home = home;
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>(Date::now());
        setup.scheduler = std::make_shared<TimerScheduler>();
        fakes::fillQuietServices(setup);
        model_ = std::make_unique<AppModel>(setup);
        BackupController::Setup c;
        c.store = store;
        c.settings = &settings_->settings();
        c.defaultFolder = home / "Orrindel Backups";
        // The lowest number of rounds keeps the password work short; a scene may do it several
        // times, for turning on, opening and checking.
        c.rounds = BackupCrypto::minRounds;
        c.computerName = "Studio";
        c.runner = runner;
        c.scheduler = setup.scheduler;
        c.appVersion = "1.0";
        // The hold covers just the controller's construction. The key read handed to the runner
        // there is dropped, so the controller goes on waiting for it, while work started later
        // runs as usual.
        if (keyReading) {
            c.keyItem = [] { return std::optional<RawItem>(); };
            runner->hold = true;
        }
        controller_ = std::make_unique<BackupController>(c);
        runner->hold = false;
        // The model gets a plain pointer and does not own the controller, so the scene has to keep
        // both alive while a view uses them.
        model_->setBackups(controller_.get());
        // Each scene starts with this project and its three secrets. They go straight into the
        // store after the model was built, so the model must reload to show them.
        store->createProject("my-app");
        for (const char* name : {"API_KEY", "DATABASE_URL", "STRIPE_SECRET"})
            store->addSecret({"my-app", name, toBytes(std::string("value of ") + name), {}});
        model_->reload();
    }
    ~BackupScene() override {
        // The view was built on references to the model and the controller, so it has to go first.
        // Left to QWidget's own destructor, it would be deleted after both were gone. Deleting a
        // child also takes it off its parent's list, so it is not deleted twice.
        delete content_;
        controller_.reset();
        model_.reset();
    }

    AppModel& model() { return *model_; }
    BackupController& backups() { return *controller_; }

    void turnOn() {
        finish<void>([&](Done<void> d) {
            controller_->turnOn(password, password, controller_->folder(), std::move(d));
        });
        // Finishing the turn-on is not enough for a settled picture: the folder's status is read
        // separately, so this waits for that scan as well.
        bool scanned = false;
        controller_->refreshFolderStatus([&] { scanned = true; });
        waitUntil([&] { return scanned; });
    }

    template <class W> W* show(W* content, QSize size = {}) {
        content_ = content;
        // A dialog is a window of its own by default. The Widget flag turns it into an ordinary
        // child that the layout can place, and as a child it has to be told to fill its
        // background.
        if (auto* dialog = qobject_cast<QDialog*>(content)) {
            dialog->setWindowFlags(Qt::Widget);
            dialog->setAutoFillBackground(true);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // A default QSize is invalid, so without a size argument the caller sets the scene's size
        // afterwards.
        if (size.isValid())
            resize(size);
        return content;
    }

    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();
    std::shared_ptr<HoldingRunner> runner = std::make_shared<HoldingRunner>();
    std::filesystem::path home;

  private:
    // Members are destroyed in reverse order, so the folder goes after the settings file's owner,
    // and the settings outlive the model and controller that hold pointers to them.
    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<BackupController> controller_;
    QWidget* content_ = nullptr;
};

using Fill = std::function<void(BackupScene&)>;

// The state is reached before the view is built, so the tab is shown as it opens in that state.
// The width is fixed at 600 and the height follows the tab's own hint.
std::unique_ptr<QWidget> tabScene(const Fill& fill, bool keyReading = false) {
    auto scene = std::make_unique<BackupScene>(keyReading);
    fill(*scene);
    auto* tab = scene->show(new BackupSettingsView(scene->model(), scene->backups()));
    scene->setFixedSize(600, tab->sizeHint().height());
    return scene;
}

template <class Sheet>
std::unique_ptr<QWidget> sheetScene(const Fill& before,
                                    const std::function<Sheet*(BackupScene&)>& make,
                                    const std::function<void(BackupScene&, Sheet&)>& after) {
    // The order is fixed: `before` prepares the store and backups, `make` builds the sheet on that
    // state, and `after` types and clicks in the sheet once it is placed in the scene. All three
    // finish before this returns, so they may capture the caller's locals by reference.
    auto scene = std::make_unique<BackupScene>();
    before(*scene);
    Sheet* sheet = scene->show(make(*scene));
    after(*scene, *sheet);
    // Lets changes posted by the last step take effect before the height is measured, since an
    // error line that has just appeared makes the sheet taller.
    QApplication::processEvents();
    // A sheet's wrapped lines need their height at the sheet's fixed width.
    const int width = sheet->minimumWidth();
    // The scene's layout has no margins, so the sheet's width is also the scene's, and the layout
    // can answer for the sheet's height.
    scene->resize(width, scene->heightForWidth(width));
    return scene;
}

void typeInto(QLineEdit* field, const QString& text) {
    // setText sends textChanged but not textEdited, so a sheet that listened for the latter alone
    // would not notice this text.
    field->setText(text);
}

// Project p with three secrets and two Recently Deleted entries in a backup; afterwards one
// secret is gone, one changed, and one Recently Deleted entry is gone.
void restoreScenario(BackupScene& scene) {
    SecretStore& s = *scene.store;
    SafeStore safe{scene.store, [] { return Date::now(); }};
    s.createProject("web");
    for (const char* name : {"SESSION_KEY", "SENTRY_DSN", "OLD_TOKEN"})
        s.addSecret({"web", name, toBytes(std::string("value of ") + name), {}});
    // Deleted through SafeStore before the backup is made, so the backup holds OLD_TOKEN as a
    // Recently Deleted entry and not as a secret of web.
    safe.deleteSecret("web", "OLD_TOKEN");
    scene.turnOn();
    // From here on items are removed from the store directly, not through SafeStore, so these
    // deletions leave no Recently Deleted entries behind. In my-app, API_KEY is now missing,
    // DATABASE_URL differs from the backup and STRIPE_SECRET is the same.
    s.deleteRawItem(s.service("my-app"), "API_KEY");
    auto changed = *s.rawItem(s.service("my-app"), "DATABASE_URL");
    changed.value = toBytes("changed here");
    s.updateRawItem(changed);
    // Together with the two secrets removed below, this takes away what is left of web, so the
    // comparison meets a whole project that is no longer here.
    s.deleteRawItem(s.service("web"), "__project__");
    for (const TrashEntry& entry : safe.recentlyDeleted())
        safe.deleteNow(entry);
    s.deleteRawItem(s.service("web"), "SESSION_KEY");
    s.deleteRawItem(s.service("web"), "SENTRY_DSN");
    // The store was changed behind the model's back, so without this the sheet would compare the
    // backup with an outdated picture.
    scene.model().reload();
}

// A backup of a project and a secret with names of 305 characters in wide letters, and a
// Recently Deleted entry named after it; here the secret and the entry are gone since.
void longNamesScenario(BackupScene& scene) {
    SecretStore& s = *scene.store;
    SafeStore safe{scene.store, [] { return Date::now(); }};
    const std::string project(305, 'm');
    const std::string secret(305, 'W');
    s.createProject(project);
    s.addSecret({project, secret, toBytes("value"), {}});
    s.addSecret({project, "API_KEY", toBytes("value"), {}});
    // This name has 309 characters, the 305 of the secret and "_OLD". It is deleted before the
    // backup, so the long name also turns up among the Recently Deleted items.
    s.addSecret({project, secret + "_OLD", toBytes("value"), {}});
    safe.deleteSecret(project, secret + "_OLD");
    scene.turnOn();
    // The project and its API_KEY stay, so the comparison shows long names both for something
    // still here and for something missing.
    s.deleteRawItem(s.service(project), secret);
    for (const TrashEntry& entry : safe.recentlyDeleted())
        safe.deleteNow(entry);
    scene.model().reload();
}

// payments-api's DATABASE_URL and its earlier value in Recently Deleted, both in a backup and
// both gone here since.
void secretAndItsCopy(BackupScene& scene) {
    SecretStore& s = *scene.store;
    SafeStore safe{scene.store, [] { return Date::now(); }};
    s.createProject("payments-api");
    s.addSecret({"payments-api", "DATABASE_URL", toBytes("postgres://old"), {}});
    safe.saveSecret({"payments-api", "DATABASE_URL", toBytes("postgres://new"), {}});
    scene.turnOn();
    s.deleteRawItem(s.service("payments-api"), "DATABASE_URL");
    for (const TrashEntry& entry : safe.recentlyDeleted())
        safe.deleteNow(entry);
    scene.model().reload();
}

BackupRestoreSheet* restoreSheet(BackupScene& scene) {
    return new BackupRestoreSheet(scene.model(), scene.backups());
}

void openBackup(BackupScene& scene, BackupRestoreSheet& sheet, const char* with) {
    std::filesystem::path file;
    // Keeps the last entry the iterator gives, and that order is unspecified, so the folder must
    // hold a single file for this to be the wanted backup.
    for (const auto& entry : std::filesystem::directory_iterator(scene.backups().folder()))
        file = entry.path();
    sheet.session().setFile(file);
    sheet.session().setPassword(with);
    sheet.session().open(scene.backups(), scene.model());
    // Opening ends in either a comparison or an error. Waiting for both lets the same helper serve
    // the scene with the wrong password.
    waitUntil([&] { return sheet.session().comparison() || sheet.session().error(); });
}

// The restore sheet's outcome after restoring what the backup of `before` holds and is missing.
// The sheet with the backup open, its items next to what is here.
std::unique_ptr<QWidget> comparedScene(const Fill& before) {
    // Stops once the backup is open, so nothing has been restored when the picture is taken.
    return sheetScene<BackupRestoreSheet>(
        before, restoreSheet,
        [](BackupScene& scene, BackupRestoreSheet& sheet) { openBackup(scene, sheet, password); });
}

std::unique_ptr<QWidget> restoredScene(const Fill& before) {
    return sheetScene<BackupRestoreSheet>(
        before, restoreSheet, [](BackupScene& scene, BackupRestoreSheet& sheet) {
            openBackup(scene, sheet, password);
            // Restoring needs an open backup, and openBackup has already waited for it. No choice
            // is changed here, so the session's own starting selection is what gets restored.
            sheet.session().restore(scene.model());
            waitUntil([&] { return sheet.session().outcome() || sheet.session().error(); });
        });
}

// Both are globals, so the scene functions below can use them without capturing anything.
const Fill nothing = [](BackupScene&) {};
const Fill on = [](BackupScene& scene) { scene.turnOn(); };

// The Change Password sheet after typing the three fields and confirming, with the check done.
std::unique_ptr<QWidget> changePasswordScene(QString current, QString fresh, QString again) {
    // A scene should break one rule at a time. "elevenchars", for instance, is typed twice the
    // same beside the right current password, so its length of 11 is all that can be wrong.
    return sheetScene<ChangePasswordSheet>(
        on,
        [](BackupScene& scene) {
            return new ChangePasswordSheet(scene.model(), scene.backups(), {});
        },
        [&](BackupScene& scene, ChangePasswordSheet& sheet) {
            typeInto(sheet.currentField(), current);
            typeInto(sheet.newField(), fresh);
            typeInto(sheet.againField(), again);
            sheet.confirmButton()->click();
            // If the click starts no background work, the controller is not busy and this returns
            // at once. Otherwise it waits for the password check to end.
            waitUntil([&] { return !scene.backups().busy(); });
        });
}

// An entry names a sheet or tab, then the scene, then a function that builds it. The table itself
// is built before main, when no QApplication exists yet, so widgets may be created inside these
// functions but not in the table.
const gallery::Registrar scenes{{
    {"backups-tab", "off", [](SceneContext&) { return tabScene(nothing); }},
    {"backups-tab", "on", [](SceneContext&) { return tabScene(on); }},
    {"backups-tab", "key-reading", [](SceneContext&) { return tabScene(nothing, true); }},
    {"backups-tab", "busy",
     [](SceneContext&) {
         return tabScene([](BackupScene& scene) {
             scene.turnOn();
             // The hold comes after turnOn, which waits for its own result and would otherwise sit
             // out the full minute. The backup started next is dropped by the runner, and nothing
             // waits for it, so the tab stays busy.
             scene.runner->hold = true;
             scene.backups().backUpNow(true);
         });
     }},
    {"backups-tab", "failing",
     [](SceneContext&) {
         return tabScene([](BackupScene& scene) {
             scene.turnOn();
             // A file takes the backup folder's place: the next backup fails.
             const auto folder = scene.backups().folder();
             // The folder has to go first, as a file cannot be created under a name that a folder
             // still has.
             std::filesystem::remove_all(folder);
             std::ofstream(folder) << "not a folder";
             finish<void>([&](Done<void> d) { scene.backups().backUpNow(true, std::move(d)); });
         });
     }},
    {"restore-sheet", "file-and-password",
     [](SceneContext&) {
         return sheetScene<BackupRestoreSheet>(on, restoreSheet,
                                               [](BackupScene& scene, BackupRestoreSheet& sheet) {
                                                   // Ends with the error showing and no comparison, so
                                                   // the sheet stays at its first step.
                                                   openBackup(scene, sheet, "wrong password");
                                               });
     }},
    {"restore-sheet", "comparison", [](SceneContext&) { return comparedScene(restoreScenario); }},
    {"restore-sheet", "comparison-long-names",
     [](SceneContext&) { return comparedScene(longNamesScenario); }},
    {"restore-sheet", "outcome", [](SceneContext&) { return restoredScene(restoreScenario); }},
    {"restore-sheet", "outcome-secret-and-its-copy",
     [](SceneContext&) { return restoredScene(secretAndItsCopy); }},
    {"turn-on-sheet", "empty",
     [](SceneContext&) {
         return sheetScene<TurnOnSheet>(
             nothing,
             [](BackupScene& scene) { return new TurnOnSheet(scene.model(), scene.backups()); },
             [](BackupScene&, TurnOnSheet&) {});
     }},
    {"turn-on-sheet", "too-short",
     [](SceneContext&) {
         return sheetScene<TurnOnSheet>(
             nothing,
             [](BackupScene& scene) { return new TurnOnSheet(scene.model(), scene.backups()); },
             [](BackupScene&, TurnOnSheet& sheet) {
                 // The entries are 5 and 7 characters long and also differ, so they break two
                 // rules at once. Nothing waits after the click, so the message has to be set
                 // during the click itself.
                 typeInto(sheet.passwordField(), "short");
                 typeInto(sheet.againField(), "shorter");
                 sheet.confirmButton()->click();
             });
     }},
    {"turn-on-sheet", "folder-refused",
     [](SceneContext&) {
         return sheetScene<TurnOnSheet>(
             [](BackupScene& scene) {
                 // A file in the place of the backup folder.
                 std::ofstream(scene.backups().folder()) << "not a folder";
             },
             [](BackupScene& scene) { return new TurnOnSheet(scene.model(), scene.backups()); },
             [](BackupScene& scene, TurnOnSheet& sheet) {
                 // The passwords are long enough and match, so the folder is what the turn-on
                 // fails on.
                 typeInto(sheet.passwordField(), password);
                 typeInto(sheet.againField(), password);
                 sheet.confirmButton()->click();
                 waitUntil([&] { return !scene.backups().busy(); });
             });
     }},
    {"turn-on-sheet", "busy",
     [](SceneContext&) {
         // Held before the sheet exists, so the work started by the click never ends. A wait for
         // the controller here would last the full minute.
         return sheetScene<TurnOnSheet>(
             [](BackupScene& scene) { scene.runner->hold = true; },
             [](BackupScene& scene) { return new TurnOnSheet(scene.model(), scene.backups()); },
             [](BackupScene&, TurnOnSheet& sheet) {
                 typeInto(sheet.passwordField(), password);
                 typeInto(sheet.againField(), password);
                 sheet.confirmButton()->click();
             });
     }},
    {"confirm-password-sheet", "wrong-password",
     [](SceneContext&) {
         return sheetScene<ConfirmPasswordSheet>(
             on,
             [](BackupScene& scene) {
                 return new ConfirmPasswordSheet(scene.model(), scene.backups(), {});
             },
             [](BackupScene& scene, ConfirmPasswordSheet& sheet) {
                 typeInto(sheet.passwordField(), "not the password");
                 sheet.confirmButton()->click();
                 // The message appears after the background check, so the scene must not be
                 // measured before the controller is idle again.
                 waitUntil([&] { return !scene.backups().busy(); });
             });
     }},
    {"change-password-sheet", "too-short",
     [](SceneContext&) { return changePasswordScene(password, "elevenchars", "elevenchars"); }},
    {"change-password-sheet", "mismatch",
     [](SceneContext&) {
         // The two entries have the same length and differ in the last letter alone, so the
         // mismatch is the fault shown and not the length.
         return changePasswordScene(password, "a long new password", "a long new passwort");
     }},
    {"change-password-sheet", "wrong-current",
     [](SceneContext&) {
         // The new password is long enough and repeated correctly, which leaves the current one as
         // the reason for the refusal.
         return changePasswordScene("not the password", "a long new password",
                                    "a long new password");
     }},
    {"verify-sheet", "wrong-password",
     [](SceneContext&) {
         return sheetScene<VerifySheet>(
             on, [](BackupScene& scene) { return new VerifySheet(scene.model(), scene.backups()); },
             [](BackupScene& scene, VerifySheet& sheet) {
                 // The backup made by turnOn is intact, so the typed password alone makes this
                 // check fail.
                 typeInto(sheet.passwordField(), "not the password");
                 sheet.confirmButton()->click();
                 waitUntil([&] { return !scene.backups().busy(); });
             });
     }},
    {"verify-sheet", "verified",
     [](SceneContext&) {
         return sheetScene<VerifySheet>(
             on, [](BackupScene& scene) { return new VerifySheet(scene.model(), scene.backups()); },
             [](BackupScene&, VerifySheet& sheet) {
                 typeInto(sheet.passwordField(), password);
                 sheet.confirmButton()->click();
                 // Waits for the sheet's own verdict and not for the controller to be idle. Error
                 // text ends the wait too, so an unexpected failure shows in the picture without a
                 // minute's delay.
                 waitUntil([&] { return sheet.isVerified() || !sheet.errorText().isEmpty(); });
             });
     }},
}};

} // namespace
