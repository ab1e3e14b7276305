#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/moving/MovingModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/PasswordChecker.h"
#include "app/shell/UpdateController.h"
#include "app/shell/views/DialogPanels.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/shell/views/Scenes.h"
#include "app/shell/views/WindowManager.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "kit/AccentStore.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/keyboard/Keys.h"

#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

class SheetPlacement;

// A sheet, prompt or window that opens over the main window, and how the user opens it.
struct OpensOver {
    const char* what;
    std::function<void(SheetPlacement&)> open;
    // A window of its own is placed over the main window without being tied to it.
    bool tied = true;
};

void PrintTo(const OpensOver& c, std::ostream* out) {
    *out << c.what;
}

// The application's windows as it makes them, on the X display with its window manager; the
// model asks for the password with the application's own prompt.
class SheetPlacement : public BackupModelFixture, public ::testing::WithParamInterface<OpensOver> {
  public:
    SheetPlacement() {
        authenticator_ = std::make_shared<PasswordAuthenticator>(
            std::make_shared<PasswordChecker>(PamService{}, "ada"));
        addSecret("web", "API_KEY");
        addSecret("web", "DATABASE_URL");
        modelWithBackups(nullptr, [this](AppModel::Setup& s) { s.authenticator = authenticator_; });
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
        windows->declare("main", [services] {
            auto window = makeMainWindow(services);
            window->move(40, 40);
            return window;
        });
        windows->declare("settings", [services] { return makeSettingsWindow(services); });
    }
    ~SheetPlacement() override {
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
        EXPECT_TRUE(QTest::qWaitForWindowActive(main, 30'000));
        // Framed: the window manager has put the frame around it and said where it is. A sheet
        // opened before then is centred over where the window stood a moment earlier.
        EXPECT_TRUE(eventually([this] {
            const QRect frame = main->frameGeometry();
            return frame.contains(main->geometry()) && frame != main->geometry();
        })) << "the main window has no frame";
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
    QWidget* opened() const {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != main && window->isVisible() &&
                (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet ||
                 window->windowType() == Qt::Window))
                return window;
        return nullptr;
    }

  private:
    std::shared_ptr<PasswordAuthenticator> authenticator_;
    std::unique_ptr<kit::AccentStore> accents_;
    std::unique_ptr<UpdateController> updates_;

  public:
    DialogPanels panels;
    std::unique_ptr<WindowManager> windows = std::make_unique<WindowManager>();
    QWidget* main = nullptr;
};

const OpensOver cases[] = {
    {"New Secret",
     [](SheetPlacement& f) {
         f.model->selection().setSidebarSelection(SidebarItem::project("web"));
         f.model->sheets().setShowingAddSecret(true);
     }},
    {"Import", [](SheetPlacement& f) { f.model->importArea().setShowingImport(true); }},
    {"Export",
     [](SheetPlacement& f) {
         EXPECT_TRUE(f.model->exportArea().startExport("web", f.home() / ".env"));
     }},
    {"New Project", [](SheetPlacement& f) { f.model->sheets().setShowingNewProject(true); }},
    {"Rename Project", [](SheetPlacement& f) { f.content().sidebar()->rename("web"); }},
    {"the project delete question",
     [](SheetPlacement& f) { f.content().sidebar()->confirmDelete("web"); }},
    {"the delete alert",
     [](SheetPlacement& f) {
         f.model->deletionArea().setPendingDelete(
             std::vector<SecretSummary>{f.summary("web/API_KEY")});
     }},
    {"the move question",
     [](SheetPlacement& f) {
         f.addSecret("shared", "API_KEY");
         f.model->reload();
         const SecretSummary moved = f.summary("web/API_KEY");
         f.model->movingArea().setPendingMove(
             PendingMove{QUuid::createUuid(), {moved}, {moved}, "shared"});
     }},
    {"the window's alert",
     [](SheetPlacement& f) {
         f.model->setAlert(AppAlert::make("Couldn't Save", "The keyring is locked."));
     }},
    {"Recently Deleted's delete question",
     [](SheetPlacement& f) {
         f.model->deletionArea().deleteSecret(f.summary("web/API_KEY"));
         f.model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         f.settle();
         RecentlyDeletedView* trash = f.content().recentlyDeleted();
         ASSERT_TRUE(trash);
         trash->select(f.model->deletionArea().trashRows().front().id);
         trash->deleteSelected();
     }},
    {"the password prompt",
     [](SheetPlacement& f) {
         f.select("web", "API_KEY");
         auto* pane = qobject_cast<SecretDetail*>(f.content().detail()->pane());
         ASSERT_TRUE(pane);
         pane->revealButton()->click();
     }},
    // A prompt asked for while another program is in front still belongs to the window.
    {"the password prompt while another program is active",
     [](SheetPlacement& f) {
         f.select("web", "API_KEY");
         auto* pane = qobject_cast<SecretDetail*>(f.content().detail()->pane());
         ASSERT_TRUE(pane);
         QApplication::setActiveWindow(nullptr);
         pane->revealButton()->click();
     }},
    {"a file panel while another program is active",
     [](SheetPlacement& f) {
         QApplication::setActiveWindow(nullptr);
         f.panels.run(PanelRequest{.startFolder = f.home()}, [](auto) {});
     }},
    {"Turn On Backups", [](SheetPlacement& f) { f.model->sheets().setShowingTurnOnBackups(true); }},
    {"Settings", [](SheetPlacement& f) { f.windows->open("settings"); }, false},
};

// How far a window's centre may lie to the side of the main window's: the frame. Upwards and
// downwards it only has to lie over the main window: a sheet keeps its top as it grows.
constexpr int kCentreSlack = 40;

// Each opens centred over the main window, tied to it, wherever the main window is.
TEST_P(SheetPlacement, OpensCentredOverTheMainWindow) {
    QWidget* window = openMain();
    ASSERT_TRUE(window);
    GetParam().open(*this);
    QWidget* shown = nullptr;
    ASSERT_TRUE(eventually([&] {
        shown = opened();
        return shown && shown->windowHandle() && shown->windowHandle()->isExposed();
    })) << "nothing opened";
    // By the windows' own areas: a window that has just come on screen may not know its frame
    // yet, and reports a point for it.
    const auto offset = [&] { return shown->geometry().center() - window->geometry().center(); };
    const auto centred = [&] {
        const QRect over = window->geometry();
        const int middle = shown->geometry().center().y();
        return std::abs(offset().x()) <= kCentreSlack && middle >= over.top() &&
               middle <= over.bottom();
    };
    // The window manager places a window in its own time.
    eventually(centred);
    if (GetParam().tied) {
        EXPECT_EQ(shown->windowHandle()->transientParent(), window->windowHandle())
            << "not tied to the main window";
    }
    EXPECT_TRUE(centred()) << "its centre lies " << offset().x() << "," << offset().y()
                           << " away from the main window's";
}

INSTANTIATE_TEST_SUITE_P(Views, SheetPlacement, ::testing::ValuesIn(cases),
                         [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
