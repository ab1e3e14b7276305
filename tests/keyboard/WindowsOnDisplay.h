#pragma once

// The application's windows as it makes them, on the X display with its window manager.

#include "app/main/MainWindow.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/PasswordChecker.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/DialogPanels.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/shell/views/SceneWindow.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/WindowManager.h"
#include "kit/AccentStore.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/XDisplay.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <string>

namespace orrindel::testing {

// The application's windows as it makes them, on the X display with its window manager; the
// model asks for the password with the application's own prompt and for files with its own
// panels.
class WindowsOnDisplay : public BackupModelFixture {
  public:
    WindowsOnDisplay() {
        authenticator_ = std::make_shared<PasswordAuthenticator>(
            std::make_shared<PasswordChecker>(PamService{}, "ada"));
        addSecret("web", "API_KEY");
        addSecret("web", "DATABASE_URL");
        modelWithBackups(nullptr, [this](AppModel::Setup& s) {
            s.authenticator = authenticator_;
            s.panels = filePanels_;
        });
        accents_ = std::make_unique<kit::AccentStore>(settings->settings());
        updates_ = UpdateController::make(true);
        const SceneServices services{
            .model = *model,
            .settings = *settings,
            .accents = *accents_,
            .updates = *updates_,
            .openWindow = [this](const std::string& id) { windows->open(id); },
            .closeWindow = [](QWidget* window) { window->close(); },
        };
        // Placed before it comes on screen, so that the window manager puts it there once, as it
        // maps it, and not after a sheet has opened over where it stood before.
        windows->declare("main", [this, services] {
            auto window = makeMainWindow(services);
            if (placesMain)
                window->move(40, 40);
            return dressed(std::move(window));
        });
        windows->declare("settings",
                         [this, services] { return dressed(makeSettingsWindow(services)); });
        windows->declare("setup", [this, services] { return dressed(makeSetupWindow(services)); });
    }
    ~WindowsOnDisplay() override {
        // The windows take their sheets and prompts with them; whatever opened on its own goes
        // too.
        windows.reset();
        QList<QPointer<QWidget>> left;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                left << window;
        for (const QPointer<QWidget>& window : left)
            delete window.data();
    }

    // The main window on screen, active, at a place away from the middle of the screen where a
    // window placed by itself would land.
    QWidget* openMain() {
        main = windows->open("main");
        EXPECT_TRUE(becomesActive(main));
        // Framed, as the display has it (Qt may keep a frame it read before there was one): the
        // window manager has put the frame around it. A sheet opened before then is centred over
        // where the window stood a moment earlier.
        EXPECT_TRUE(eventually([this] { return frameOnDisplay(*main).has_value(); }))
            << "the main window has no frame";
        return main;
    }
    MainWindow& content() const {
        return *qobject_cast<MainWindow*>(static_cast<SceneWindow*>(main)->content());
    }
    void select(const std::string& project, const std::string& name) {
        model->selection().setSidebarSelection(SidebarItem::project(project));
        model->selection().setSelectedSecretIDs({project + "/" + name});
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The window that came on screen besides the main window.
    QWidget* opened() const { return openedBesides({main}); }
    // The window besides `known` once it is on screen; none when nothing came.
    QWidget* waitForOpened(const QList<QWidget*>& known) const {
        QWidget* shown = nullptr;
        EXPECT_TRUE(eventually([&] {
            shown = openedBesides(known);
            return shown && shown->windowHandle() && shown->windowHandle()->isExposed();
        })) << "nothing opened";
        return shown;
    }
    QWidget* openedBesides(const QList<QWidget*>& known) const {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!known.contains(window) && window->isVisible() &&
                (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet ||
                 window->windowType() == Qt::Window))
                return window;
        return nullptr;
    }

  private:
    std::unique_ptr<QWidget> dressed(std::unique_ptr<SceneWindow> window) const {
        if (dress)
            dress(window.get());
        return window;
    }

    std::shared_ptr<PasswordAuthenticator> authenticator_;
    std::shared_ptr<DialogPanels> filePanels_ = std::make_shared<DialogPanels>();
    std::unique_ptr<kit::AccentStore> accents_;
    std::unique_ptr<UpdateController> updates_;

  public:
    // False: the window manager places the main window, as it does when the application starts.
    bool placesMain = true;
    // What the application does to every window as it makes it (its theme); nothing when empty.
    std::function<void(QWidget*)> dress;
    DialogPanels panels;
    std::unique_ptr<WindowManager> windows = std::make_unique<WindowManager>();
    QWidget* main = nullptr;
};

} // namespace orrindel::testing
