// The shell's own windows: the settings window's tabs (also Backups with backups on, where the
// window stands on a screen of 1280 by 800, General chosen from there, and a tab chosen with a
// click) and the setup window.

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/common/AppIconPicker.h"
#include "app/common/WindowFrame.h"
#include "app/common/WindowPresentations.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/TimerScheduler.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/CloseGuard.h"
#include "app/shell/views/GeneralSettingsView.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/SettingsTabBar.h"
#include "app/shell/views/SettingsView.h"
#include "app/shell/views/SetupWindow.h"
#include "app/transfer/TransferTexts.h"
#include "core/backup/BackupCrypto.h"
#include "core/store/InMemoryStore.h"
#include "core/store/StoreError.h"
#include "kit/AccentPicker.h"
#include "kit/CorvoTheme.h"
#include "tests/app/support/QuietServices.h"
#include "tests/gallery/Gallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// Runs the event loop until the condition holds (a minute at most).
void waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A window of the shell with the model, settings and update controller it is made with; the
// window goes first.
class ShellHost : public QWidget {
  public:
    // `setupDone`: past the guided setup, which the first load would otherwise show.
    explicit ShellHost(bool setupDone = true) {
        settings = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        if (setupDone)
            settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
        AppModel::Setup setup;
        setup.store = store_;
        setup.history = FileHistory::atHome(
            std::filesystem::path(folder_.path().toStdString()) / "home", std::nullopt);
        setup.defaults = settings.get();
        setup.home = std::filesystem::path(folder_.path().toStdString()) / "home";
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>();
        setup.scheduler = std::make_shared<fakes::ManualScheduler>(
            static_cast<fakes::FakeClock*>(setup.clock.get()));
        fakes::fillQuietServices(setup);
        model = std::make_unique<AppModel>(setup);
        model->reload();
        updates = UpdateController::make(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    ~ShellHost() override {
        delete content_;
        if (backups_)
            model->setBackups(nullptr);
    }

    // Backups as the application has them: off, with the default folder in the host's home.
    void attachBackups() {
        BackupController::Setup c;
        c.store = store_;
        c.settings = &settings->settings();
        c.defaultFolder =
            std::filesystem::path(folder_.path().toStdString()) / "home" / "Orrindel Backups";
        c.rounds = BackupCrypto::minRounds;
        c.computerName = "Studio";
        c.appVersion = "1.0";
        c.scheduler = std::make_shared<TimerScheduler>();
        backups_ = std::make_unique<BackupController>(c);
        model->setBackups(backups_.get());
    }

    // Turns the backups on with a password, as the Turn On sheet does, and waits for the folder's
    // first backup to be listed.
    void turnOnBackups() {
        std::filesystem::create_directories(backups_->folder());
        bool ended = false;
        backups_->turnOn("correct horse battery", "correct horse battery", backups_->folder(),
                         [&ended](Result<void>) { ended = true; });
        waitUntil([&] { return ended; });
        bool scanned = false;
        backups_->refreshFolderStatus([&scanned] { scanned = true; });
        waitUntil([&] { return scanned; });
    }

    void hold(QWidget* content) {
        content_ = content;
        layout()->addWidget(content);
    }

    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UpdateController> updates;

  private:
    QTemporaryDir folder_;
    std::shared_ptr<InMemoryStore> store_ = std::make_shared<InMemoryStore>();
    std::unique_ptr<BackupController> backups_;
    QWidget* content_ = nullptr;
};

// The application's own window, made as the application makes it, on the host's model.
std::unique_ptr<QWidget>
sceneWindow(std::unique_ptr<ShellHost> host, SceneContext& ctx,
            std::unique_ptr<SceneWindow> (*make)(const SceneServices& services)) {
    std::unique_ptr<SceneWindow> window = make(SceneServices{
        .model = *host->model,
        .settings = *host->settings,
        .accents = ctx.accentStore,
        .updates = *host->updates,
        .openWindow = [](const std::string&) {},
        .closeWindow = [](QWidget*) {},
    });
    // The window is drawn as it is on screen; it keeps the host (model and settings) as a hidden
    // child that goes after the window's content.
    host->hide();
    host.release()->setParent(window.get());
    return window;
}

// `withBackups`: backups to show on the Backups tab also when the window opens on another tab.
std::unique_ptr<QWidget> settingsWindow(SceneContext& ctx, SettingsTab tab,
                                        const std::function<void(AppModel&)>& state = {},
                                        bool withBackups = false) {
    auto host = std::make_unique<ShellHost>();
    host->settings->setText(settingsTabKey, rawValue(tab));
    if (withBackups || tab == SettingsTab::backups)
        host->attachBackups();
    if (state)
        state(*host->model);
    return sceneWindow(std::move(host), ctx, makeSettingsWindow);
}

// The checked one of `buttons`, or null.
template <class Button> QWidget* chosenOf(const std::vector<Button*>& buttons) {
    for (Button* button : buttons)
        if (button->isChecked())
            return button;
    return nullptr;
}

// Settings on General with the keyboard on the control `which` picks.
std::unique_ptr<QWidget>
generalFocused(SceneContext& ctx, const std::function<QWidget*(GeneralSettingsView&)>& which) {
    auto window = settingsWindow(ctx, SettingsTab::general);
    auto* view = static_cast<SettingsView*>(static_cast<SceneWindow*>(window.get())->content());
    gallery::focusOnceShown(window.get(), [view, which] { return which(*view->general()); });
    return window;
}

// A screen of 1280 by 800: the main window's area, and over it a window drawn where it stands.
class ScreenPicture : public QWidget {
  public:
    static constexpr QSize screenSize{1280, 800};

    ScreenPicture(QRect main, QPixmap window, QPoint at)
        : main_(main), window_(std::move(window)), at_(at) {
        setFixedSize(screenSize);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        painter.setPen(palette().color(QPalette::Shadow));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRect(main_.adjusted(0, 0, -1, -1));
        painter.drawPixmap(at_, window_);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            QRect(at_, window_.deviceIndependentSize().toSize()).adjusted(-1, -1, 0, 0));
    }

  private:
    QRect main_;
    QPixmap window_;
    QPoint at_;
};

// Settings opens centred over the main window, which stands at the bottom of a 1280 by 800
// screen, at the General tab's height; it grows to Backups with backups on and stays whole on
// the screen. `then`, when given, changes the window there; it stays where it stands while it
// fits.
std::unique_ptr<QWidget> backupsOnSmallScreen(SceneContext& ctx,
                                              const std::function<void(SceneWindow&)>& then = {}) {
    const int generalHeight = [&] {
        auto general = settingsWindow(ctx, SettingsTab::general);
        ctx.theme.apply(general.get());
        return general->sizeHint().height();
    }();
    auto host = std::make_unique<ShellHost>();
    host->settings->setText(settingsTabKey, rawValue(SettingsTab::backups));
    host->attachBackups();
    host->turnOnBackups();
    std::unique_ptr<SceneWindow> window(
        static_cast<SceneWindow*>(sceneWindow(std::move(host), ctx, makeSettingsWindow).release()));
    ctx.theme.apply(window.get());
    window->show();
    const auto settle = [] {
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    settle();
    const QSize backups = window->size();
    if (then) {
        then(*window);
        settle();
    }
    const QPixmap shot = window->grab();
    window->hide();

    const QRect screen(QPoint(0, 0), ScreenPicture::screenSize);
    QRect main(0, 0, 1040, 680);
    main.moveCenter(screen.center());
    main.moveBottom(screen.bottom());
    QRect opened(0, 0, backups.width(), generalHeight);
    opened.moveCenter(main.center());
    const QPoint grown = keptWithin(QRect(opened.topLeft(), backups), screen).topLeft();
    const QRect drawn(grown, shot.deviceIndependentSize().toSize());
    return std::make_unique<ScreenPicture>(main, shot, keptWithin(drawn, screen).topLeft());
}

// Then General is chosen: shorter, the window keeps its place.
std::unique_ptr<QWidget> generalAfterBackupsOnSmallScreen(SceneContext& ctx) {
    return backupsOnSmallScreen(ctx, [](SceneWindow& window) {
        static_cast<SettingsView*>(window.content())
            ->tabBar()
            ->button(SettingsTab::general)
            ->click();
    });
}

// A dialog drawn on its own, as the sheet shows it over its window.
std::unique_ptr<QWidget> standalone(QMessageBox* box) {
    box->setParent(nullptr);
    box->setWindowModality(Qt::NonModal);
    return std::unique_ptr<QWidget>(box);
}

std::unique_ptr<QWidget> closeGuardSheet(bool unsavedEdits) {
    ShellHost host;
    if (unsavedEdits) {
        host.model->selection().setDetailHasUnsavedChanges(true);
    }
    return standalone(
        CloseGuard::discardAlert(*host.model, QStringLiteral("Discard and Close"), nullptr));
}

const gallery::Registrar scenes{{
    {"close-guard", "unsaved-edits", [](SceneContext&) { return closeGuardSheet(true); }},
    {"close-guard", "typed-input", [](SceneContext&) { return closeGuardSheet(false); }},
    {"window-alert", "titled",
     [](SceneContext&) {
         return standalone(WindowPresentations::alertFor(
             QStringLiteral("Couldn't Save"),
             QStringLiteral("The keyring is locked. Unlock it and try again."), nullptr));
     }},
    // A summary, with the information icon as every alert of the window has.
    {"window-alert", "exported-one-key",
     [](SceneContext&) {
         return standalone(WindowPresentations::alertFor(
             QStringLiteral("Exported 1 key"),
             QString::fromStdString(TransferTexts::exportedFileHolds("~/code/web/.env", 1)),
             nullptr));
     }},
    // A project that holds an item another program stored with attributes the bus can't carry.
    {"window-alert", "rename-refused-unreadable-item",
     [](SceneContext&) {
         return standalone(WindowPresentations::alertFor(
             QStringLiteral("Something went wrong"),
             QString::fromStdString(StoreError::projectHoldsUnreadableItem("web").message()),
             nullptr));
     }},
    {"window-alert", "message-only",
     [](SceneContext&) {
         return standalone(WindowPresentations::alertFor(
             QString(), QStringLiteral("Something went wrong."), nullptr));
     }},
    {"settings-window", "general",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); }},
    // The keyboard on the chosen App icon, and on the chosen accent: each shows the focus ring.
    {"settings-window", "general-app-icon-focused",
     [](SceneContext& ctx) {
         return generalFocused(ctx, [](GeneralSettingsView& general) {
             return chosenOf(general.iconPicker()->cells());
         });
     }},
    {"settings-window", "general-accent-focused",
     [](SceneContext& ctx) {
         return generalFocused(ctx, [](GeneralSettingsView& general) {
             return chosenOf(general.accentPicker()->swatches());
         });
     }},
    {"settings-window", "general-ember-accent",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); },
     QStringLiteral("ember")},
    // The desktop's accent: the chosen App icon's ring and the chosen swatch's ring in its tint.
    {"settings-window", "general-system-accent",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::general); },
     QStringLiteral("system")},
    {"settings-window", "general-setup-open",
     [](SceneContext& ctx) {
         return settingsWindow(ctx, SettingsTab::general, [](AppModel& model) {
             model.onboardingArea().setShowsOnboarding(true);
         });
     }},
    {"settings-window", "file-changes-empty",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::fileChanges); }},
    {"settings-window", "backups",
     [](SceneContext& ctx) { return settingsWindow(ctx, SettingsTab::backups); }},
    {"settings-window", "backups-on-at-1280x800",
     [](SceneContext& ctx) { return backupsOnSmallScreen(ctx); }},
    {"settings-window", "general-after-backups-at-1280x800", generalAfterBackupsOnSmallScreen},
    {"settings-window", "tab-clicked",
     [](SceneContext& ctx) {
         auto window = settingsWindow(ctx, SettingsTab::general, {}, true);
         // Once on screen, Backups is clicked: it is chosen and shows the focus ring.
         auto* bar = static_cast<SettingsView*>(static_cast<SceneWindow*>(window.get())->content())
                         ->tabBar();
         QTimer::singleShot(0, bar, [bar] {
             bar->window()->activateWindow();
             // What a click does, once the window is active: the press gives the focus, the
             // release chooses.
             QTimer::singleShot(10, bar, [bar] {
                 SettingsTabButton* tab = bar->button(SettingsTab::backups);
                 tab->setFocus(Qt::MouseFocusReason);
                 tab->click();
             });
         });
         return window;
     }},
    {"shell", "first-start",
     [](SceneContext& ctx) {
         // An empty keyring on a computer that never went through setup.
         return sceneWindow(std::make_unique<ShellHost>(false), ctx, makeSetupWindow);
     }},
    {"setup-window", "frame",
     [](SceneContext&) {
         // The pages come from the guided setup; a stand-in shows where they go.
         auto host = std::make_unique<ShellHost>();
         host->hold(new SetupWindow(*host->model, {}, [](QWidget* parent) {
             auto* pages = new QLabel(QStringLiteral("Welcome to Orrindel"), parent);
             pages->setAlignment(Qt::AlignCenter);
             return pages;
         }));
         return std::unique_ptr<QWidget>(std::move(host));
     }},
}};

} // namespace
