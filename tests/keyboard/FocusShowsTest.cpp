// Every window, sheet and alert walked with Tab, as a keyboard user goes through it, in light and
// dark appearance, and some of them in every accent the picker offers: each control the keyboard
// stops on shows its focus with a mark all the way round it (or round the row it is on) that
// contrasts at least 3:1 with what the same pixels show once Tab has moved on.

#include "app/backups/views/BackupSettingsView.h"
#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/moving/MovingModel.h"
#include "app/moving/PendingMove.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingPage.h"
#include "app/onboarding/OnboardingState.h"
#include "app/onboarding/SetupKind.h"
#include "app/shell/SettingsTab.h"
#include "app/shell/views/CloseGuard.h"
#include "app/shell/views/SettingsView.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "kit/Accent.h"
#include "kit/AccentStore.h"
#include "kit/CorvoTheme.h"
#include "kit/FieldBox.h"
#include "tests/keyboard/FocusRingPixels.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/WindowsOnDisplay.h"
#include "tests/kit/Palettes.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace orrindel::testing {
namespace {

class FocusWalk;

// A window or sheet, and how the user comes to it; it returns the window to walk, active.
struct Walked {
    const char* what;
    std::function<QWidget*(FocusWalk&)> open;
};

void PrintTo(const Walked& c, std::ostream* out) {
    *out << c.what;
}

// What a control draws of itself, its mark of the focus included: a field in a kit box is drawn
// with its box.
QWidget* drawnWith(QWidget* control, QWidget* window) {
    for (QWidget* above = control->parentWidget(); above && above != window;
         above = above->parentWidget())
        if (auto* box = qobject_cast<kit::FieldBox*>(above))
            return box;
    return control;
}

QRect areaIn(QWidget* control, QWidget* window) {
    QWidget* drawn = drawnWith(control, window);
    return QRect(drawn->mapTo(window, QPoint(0, 0)), drawn->size());
}

// A text field's caret blinks inside it; its mark of the focus is on its edge.
bool isTextField(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control);
}

std::string describe(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return std::string(control->metaObject()->className()) + " '" +
           (accessible ? accessible->text(QAccessible::Name) : QString()).toStdString() + "'";
}

constexpr int kAround = 3;

// The window's pixels over `area`, with kAround pixels about it.
QImage pixels(QWidget* window, const QRect& area) {
    QApplication::processEvents();
    return window->grab(area.adjusted(-kAround, -kAround, kAround, kAround))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Where a stop's two pictures are kept when it fails, to be looked at: " (pictures: …)".
std::string keptPictures(const QImage& with, const QImage& without) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orrindel-focus-walk-XXXXXX"));
    folder.setAutoRemove(false);
    if (!folder.isValid() || !with.save(folder.filePath(QStringLiteral("with.png"))) ||
        !without.save(folder.filePath(QStringLiteral("without.png"))))
        return {};
    return " (pictures: " + folder.path().toStdString() + ")";
}

// Which pixels of the two pictures of `area` are the stop's to judge: not those in `skipped` (the
// control that took the focus next, which shows its own), and for a text field only its edge.
std::function<bool(QPoint)> judged(const QRect& area, const QRect& skipped, bool edgeOnly) {
    const QPoint origin = area.topLeft() - QPoint(kAround, kAround);
    return [=](QPoint pixel) {
        const QPoint at = origin + pixel;
        if (skipped.contains(at))
            return false;
        const bool edge = std::abs(at.x() - area.left()) <= kAround ||
                          std::abs(at.x() - area.right()) <= kAround ||
                          std::abs(at.y() - area.top()) <= kAround ||
                          std::abs(at.y() - area.bottom()) <= kAround;
        return edge || !edgeOnly;
    };
}

// The appearance and the accent the windows are drawn in.
struct Look {
    bool dark;
    // A preset's id, as the accent picker stores it.
    std::string accent;
};

void PrintTo(const Look& look, std::ostream* out) {
    *out << look.accent << (look.dark ? " (dark)" : " (light)");
}

std::string lookName(const Look& look) {
    return testName(look.accent) + (look.dark ? "Dark" : "Light");
}

class FocusWalk : public WindowsOnDisplay,
                  public ::testing::WithParamInterface<std::tuple<Walked, Look>> {
  public:
    FocusWalk()
        : accentStore_(settings->settings()), theme_(accentStore_, kit::Accent::starlight()) {
        const Look look = std::get<1>(GetParam());
        if (look.dark)
            QApplication::setPalette(darkPalette());
        accentStore_.setStoredID(QString::fromStdString(look.accent));
        // Themed as the application themes every window it makes.
        dress = [this](QWidget* window) { theme_.apply(window); };
        // Get Started shows its open steps in the main window.
        model->onboardingArea().setOnboardingState(OnboardingState::skipped);
        addSecret("web", "REDIS_URL", {"prod"});
        model->reload();
    }
    ~FocusWalk() override { QApplication::setPalette(lightPalette()); }

    QWidget* mainWindow() {
        openMain();
        return main;
    }
    // The main window showing API_KEY of web.
    QWidget* mainWithSecret() {
        mainWindow();
        select("web", "API_KEY");
        EXPECT_TRUE(eventually([&] { return pane() != nullptr; }));
        return main;
    }
    SecretDetail* pane() const { return qobject_cast<SecretDetail*>(content().detail()->pane()); }

    // What opens over the main window once `open` asked for it, active.
    QWidget* sheet(const std::function<void()>& open) {
        mainWindow();
        open();
        return activeBesides({main});
    }
    QWidget* activeBesides(const QList<QWidget*>& known) const {
        QWidget* shown = waitForOpened(known);
        if (shown) {
            EXPECT_TRUE(becomesActive(shown));
        }
        return shown;
    }

    // The export sheet for `file`, git's answer about it shown. The sheet takes the keyboard to
    // its Export button as git answers, and takes the height of what the answer shows: the
    // display gives it that height in its own time, and its controls move as it does.
    QWidget* exportSheet(const std::filesystem::path& file) {
        QWidget* shown = sheet([&] { EXPECT_TRUE(model->exportArea().startExport("web", file)); });
        EXPECT_TRUE(eventually([&] {
            const auto& open = model->exportArea().pendingExport();
            return open && !open->gitChecking;
        })) << "git never answered";
        EXPECT_TRUE(eventually([&] {
            return shown && shown->height() == shown->layout()->totalHeightForWidth(shown->width());
        })) << "the sheet never took the height of what it shows";
        return shown;
    }

    // The main window editing API_KEY, its name changed and not saved.
    QWidget* mainWithUnsavedEdit() {
        mainWithSecret();
        pane()->editButton()->click();
        settle();
        pane()->nameField()->setText(QStringLiteral("API_KEY_2"));
        settle();
        EXPECT_TRUE(model->selection().detailHasUnsavedChanges());
        return main;
    }
    // The alert that opens over `over` once `open` asked for it, active.
    QWidget* alertOver(QWidget* over, const std::function<void()>& open) {
        open();
        QWidget* shown = activeBesides({main, over});
        EXPECT_TRUE(qobject_cast<QMessageBox*>(shown)) << "no alert opened";
        return shown;
    }

    // Settings on `tab`, over the main window.
    QWidget* settingsOn(SettingsTab tab) {
        settings->setText(settingsTabKey, rawValue(tab));
        mainWindow();
        QWidget* shown = windows->open("settings");
        EXPECT_TRUE(becomesActive(shown));
        return shown;
    }
    // The sheet a button of Settings' Backups tab opens, pressed from the keyboard.
    QWidget* fromBackupsTab(QPushButton* (BackupSettingsView::*button)() const) {
        QWidget* shown = settingsOn(SettingsTab::backups);
        auto* view = static_cast<SettingsView*>(static_cast<SceneWindow*>(shown)->content());
        auto* tab = qobject_cast<BackupSettingsView*>(view->content(SettingsTab::backups));
        QPushButton* opener = (tab->*button)();
        opener->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(eventually([&] { return opener->hasFocus(); }));
        pressKey(Qt::Key_Space);
        return activeBesides({main, shown});
    }

    // The setup window on `page`.
    QWidget* setupOn(OnboardingPage page) {
        model->onboardingArea().restartOnboarding();
        model->onboardingArea().chooseSetupKind(SetupKind::firstComputer);
        model->onboardingArea().setOnboardingPage(page);
        settle();
        QWidget* shown = windows->open("setup");
        EXPECT_TRUE(becomesActive(shown));
        return shown;
    }

  private:
    kit::AccentStore accentStore_;
    kit::CorvoTheme theme_;
};

const Walked walked[] = {
    {"the main window", [](FocusWalk& f) { return f.mainWithSecret(); }},
    {"the editor",
     [](FocusWalk& f) {
         f.mainWithSecret();
         f.pane()->editButton()->click();
         f.settle();
         return f.main;
     }},
    {"Recently Deleted",
     [](FocusWalk& f) {
         f.mainWindow();
         f.model->deletionArea().deleteSecret(f.summary("web/API_KEY"));
         f.model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         f.settle();
         return f.main;
     }},
    {"New Secret",
     [](FocusWalk& f) {
         return f.sheet([&] {
             f.model->selection().setSidebarSelection(SidebarItem::project("web"));
             f.model->sheets().setShowingAddSecret(true);
         });
     }},
    {"New Project",
     [](FocusWalk& f) { return f.sheet([&] { f.model->sheets().setShowingNewProject(true); }); }},
    {"Import",
     [](FocusWalk& f) { return f.sheet([&] { f.model->importArea().setShowingImport(true); }); }},
    {"Import of a file",
     [](FocusWalk& f) {
         return f.sheet([&] {
             const std::filesystem::path file = f.home() / ".env";
             std::ofstream(file) << "API_KEY=changed\nNEW_TOKEN=value\n";
             f.model->importArea().setImportProject("web");
             f.model->importArea().setImportFile(file);
             f.model->importArea().setShowingImport(true);
         });
     }},
    {"Export", [](FocusWalk& f) { return f.exportSheet(f.home() / ".env"); }},
    // Its list of keys scrolls, and takes the keyboard.
    {"Export of many keys",
     [](FocusWalk& f) {
         for (int i = 0; i < ExportKeyCard::scrollsFrom; ++i)
             f.addSecret("web", "TOKEN_" + std::to_string(i));
         f.model->reload();
         return f.exportSheet(f.home() / ".env");
     }},
    // The command that stops git tracking the file is a stop of its own.
    {"Export of a file git tracks",
     [](FocusWalk& f) -> QWidget* {
         const std::filesystem::path folder = f.home() / "code" / "web";
         std::filesystem::create_directories(folder);
         std::ofstream(folder / ".env") << "OLD=1\n";
         const QString at = QString::fromStdString(folder.string());
         EXPECT_EQ(QProcess::execute("git", {"-C", at, "init", "-q"}), 0);
         EXPECT_EQ(QProcess::execute("git", {"-C", at, "add", ".env"}), 0);
         QWidget* shown = f.exportSheet(folder / ".env");
         const auto& open = f.model->exportArea().pendingExport();
         EXPECT_TRUE(open && open->git == GitStatus::tracked);
         return shown;
     }},
    {"Settings on General", [](FocusWalk& f) { return f.settingsOn(SettingsTab::general); }},
    {"Settings on File Changes",
     [](FocusWalk& f) { return f.settingsOn(SettingsTab::fileChanges); }},
    {"Settings on Backups", [](FocusWalk& f) { return f.settingsOn(SettingsTab::backups); }},
    {"Settings on Backups with backups on",
     [](FocusWalk& f) {
         f.turnOn();
         return f.settingsOn(SettingsTab::backups);
     }},
    {"Turn On Backups",
     [](FocusWalk& f) { return f.fromBackupsTab(&BackupSettingsView::turnOnButton); }},
    {"Change Backup Password",
     [](FocusWalk& f) {
         f.turnOn();
         return f.fromBackupsTab(&BackupSettingsView::changePasswordButton);
     }},
    {"Restore from Backup",
     [](FocusWalk& f) {
         f.turnOn();
         return f.fromBackupsTab(&BackupSettingsView::restoreButton);
     }},
    {"setup's Welcome", [](FocusWalk& f) { return f.setupOn(OnboardingPage::welcome); }},
    {"setup's kelto page", [](FocusWalk& f) { return f.setupOn(OnboardingPage::kelto); }},
    {"setup's agents page", [](FocusWalk& f) { return f.setupOn(OnboardingPage::agents); }},
    {"setup's secrets page", [](FocusWalk& f) { return f.setupOn(OnboardingPage::secrets); }},
    {"setup's backups page", [](FocusWalk& f) { return f.setupOn(OnboardingPage::backups); }},
    {"setup's last page", [](FocusWalk& f) { return f.setupOn(OnboardingPage::done); }},
};

// Every alert the application shows, over the window it asks in. The first stop is the alert's
// default button, which it gives the keyboard as it opens.
const Walked alerts[] = {
    {"the delete alert",
     [](FocusWalk& f) {
         f.mainWindow();
         return f.alertOver(f.main, [&] {
             f.model->deletionArea().setPendingDelete(
                 std::vector<SecretSummary>{f.summary("web/DATABASE_URL")});
         });
     }},
    {"the move question",
     [](FocusWalk& f) {
         f.addSecret("shared", "API_KEY");
         f.model->reload();
         f.mainWindow();
         const SecretSummary clash = f.summary("web/API_KEY");
         const SecretSummary other = f.summary("web/DATABASE_URL");
         return f.alertOver(f.main, [&] {
             f.model->movingArea().setPendingMove(
                 PendingMove{QUuid::createUuid(), {clash, other}, {clash}, "shared"});
         });
     }},
    {"the restore question",
     [](FocusWalk& f) {
         f.mainWindow();
         f.model->deletionArea().deleteSecret(f.summary("web/API_KEY"));
         // Taken again, by another value.
         f.memory->addSecret({"web", "API_KEY", toBytes("another value"), {}});
         f.model->reload();
         return f.alertOver(f.main, [&] {
             f.model->deletionArea().restoreTrashEntries(f.model->library().trashEntries());
         });
     }},
    {"the editor's discard question",
     [](FocusWalk& f) {
         f.mainWithUnsavedEdit();
         return f.alertOver(f.main, [&] { f.pane()->cancelEditing(); });
     }},
    {"the navigation's discard question",
     [](FocusWalk& f) {
         f.mainWithUnsavedEdit();
         return f.alertOver(f.main, [&] {
             f.model->selection().requestNavigation(
                 Navigation::sidebar(SidebarItem::project("shared")));
         });
     }},
    {"the close question",
     [](FocusWalk& f) {
         f.mainWithUnsavedEdit();
         return f.alertOver(f.main, [&] { f.main->close(); });
     }},
    // As the quit asks, but opened rather than run in a loop of its own.
    {"the quit question",
     [](FocusWalk& f) {
         f.mainWithUnsavedEdit();
         return f.alertOver(f.main, [&] {
             QMessageBox* alert =
                 CloseGuard::discardAlert(*f.model, QStringLiteral("Discard and Quit"), f.main);
             alert->setWindowModality(Qt::ApplicationModal);
             alert->open();
         });
     }},
    {"the window's alert",
     [](FocusWalk& f) {
         f.mainWindow();
         return f.alertOver(f.main, [&] {
             f.model->setAlert(AppAlert::make("Couldn't rename the project", "It is taken."));
         });
     }},
    {"the export notice",
     [](FocusWalk& f) {
         f.mainWindow();
         return f.alertOver(f.main, [&] {
             f.model->exportArea().setExportNotice(
                 AppAlert::make("Exported", "3 secrets written."));
         });
     }},
    {"the export question",
     [](FocusWalk& f) {
         const std::filesystem::path example = f.home() / ".env.example";
         std::ofstream(example) << "OLD=\n";
         f.mainWindow();
         return f.alertOver(f.main, [&] { f.model->exportArea().exportExample("web", example); });
     }},
    {"Recently Deleted's question",
     [](FocusWalk& f) {
         f.mainWindow();
         f.model->deletionArea().deleteSecret(f.summary("web/API_KEY"));
         f.model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         f.settle();
         return f.alertOver(f.main, [&] { f.content().recentlyDeleted()->requestEmpty(); });
     }},
    {"the project delete question",
     [](FocusWalk& f) {
         f.mainWindow();
         return f.alertOver(f.main, [&] { f.content().sidebar()->confirmDelete("web"); });
     }},
    {"Settings' alert",
     [](FocusWalk& f) {
         QWidget* settings = f.settingsOn(SettingsTab::fileChanges);
         return f.alertOver(settings, [&] {
             f.model->fileChangesArea().setSettingsAlert(
                 AppAlert::make("Undo", "~/.bashrc: updated"));
         });
     }},
    {"setup's question before pausing changes",
     [](FocusWalk& f) {
         QWidget* setup = f.setupOn(OnboardingPage::welcome);
         return f.alertOver(setup, [&] {
             for (QPushButton* button : setup->findChildren<QPushButton*>())
                 if (button->text() == "I Use It on Another Computer" && button->isVisible())
                     button->click();
         });
     }},
};

// One round of Tab from the stop that has the focus, back to it: every stop, and those that show
// their focus too faintly. A window that changes its size or what it shows, even for a moment,
// or moves a stop while a stop is judged (a sheet the display gives its height in its own time)
// disturbs the round: its pictures are of two layouts.
struct Round {
    std::vector<QPointer<QWidget>> seen;
    std::vector<std::string> unseen;
    bool disturbed = false;
};

// How many times the window has been given a new size, or anything in it shown or hidden, however
// briefly: the display may report a size it had before and then the one it has now, and a view
// may lay itself out again, between a stop's two pictures.
class LayoutChanges : public QObject {
  public:
    explicit LayoutChanges(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~LayoutChanges() override { qApp->removeEventFilter(this); }
    int count() const { return count_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Resize && type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && window_ &&
            (type == QEvent::Resize ? widget == window_ : widget->window() == window_))
            ++count_;
        return false;
    }

  private:
    QPointer<QWidget> window_;
    int count_ = 0;
};

Round walkRound(QWidget* window) {
    Round round;
    const LayoutChanges changes(window);
    for (int press = 0; press < 80; ++press) {
        QPointer<QWidget> stop = QApplication::focusWidget();
        if (!stop || stop->window() != window ||
            std::find(round.seen.begin(), round.seen.end(), stop) != round.seen.end())
            break;
        round.seen.push_back(stop);
        const QSize size = window->size();
        const int changed = changes.count();
        const QRect area = areaIn(stop, window);
        const QImage with = pixels(window, area);
        pressKey(Qt::Key_Tab);
        QApplication::processEvents();
        QWidget* next = QApplication::focusWidget();
        // The one stop there is: it is judged against its look with the focus gone.
        const bool only = next == stop;
        if (only) {
            stop->clearFocus();
            EXPECT_TRUE(eventually([&] { return !stop->hasFocus(); }));
        }
        // What the next stop shows of its own focus is not this one's.
        const QRect skipped =
            !only && next && next->window() == window ? areaIn(next, window) : QRect();
        if (!stop)
            continue;
        const QImage without = pixels(window, area);
        if (window->size() != size || changes.count() != changed || areaIn(stop, window) != area) {
            round.disturbed = true;
            return round;
        }
        const FocusContrast mark =
            focusContrast(without, with, judged(area, skipped, isTextField(stop)));
        if (!mark.shown())
            round.unseen.push_back(describe(stop) + ": " + mark.describe() +
                                   keptPictures(with, without));
        if (only)
            break;
    }
    return round;
}

// From the control the window gives the keyboard as it opens, Tab goes round every stop; each
// changes its pixels as it takes the focus, the first one included.
TEST_P(FocusWalk, EveryStopShowsThatItHasTheFocus) {
    QWidget* window = std::get<0>(GetParam()).open(*this);
    ASSERT_TRUE(window);
    ASSERT_TRUE(becomesActive(window));
    settle();
    if (!QApplication::focusWidget())
        pressKey(Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->window() == window;
    })) << "nothing in it has the focus";

    const QPointer<QWidget> first = QApplication::focusWidget();
    Round round = walkRound(window);
    // Walked again from the first stop, as Tab came to it, once the window has its size.
    for (int again = 0; round.disturbed && first && again < 5; ++again) {
        settle();
        first->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(eventually([&] { return first && first->hasFocus(); }));
        round = walkRound(window);
    }
    EXPECT_FALSE(round.disturbed) << "the window kept changing its layout while it was walked";
    EXPECT_FALSE(round.seen.empty()) << "Tab reaches no control";
    std::string names;
    for (const std::string& name : round.unseen)
        names += "\n  " + name;
    EXPECT_TRUE(round.unseen.empty())
        << "these show their focus too faintly or not all the way round:" << names;
}

std::string walkName(const ::testing::TestParamInfo<std::tuple<Walked, Look>>& info) {
    return testName(std::get<0>(info.param).what) + lookName(std::get<1>(info.param));
}

// Every window and sheet in the application's own accent.
INSTANTIATE_TEST_SUITE_P(Windows, FocusWalk,
                         ::testing::Combine(::testing::ValuesIn(walked),
                                            ::testing::Values(Look{false, "starlight"},
                                                              Look{true, "starlight"})),
                         walkName);

INSTANTIATE_TEST_SUITE_P(Alerts, FocusWalk,
                         ::testing::Combine(::testing::ValuesIn(alerts),
                                            ::testing::Values(Look{false, "starlight"},
                                                              Look{true, "starlight"})),
                         walkName);

// The windows that hold every kind of stop (buttons plain, bordered and filled, icon buttons,
// fields, a picker, a check box, lists, chips, tabs, swatches), in every accent.
std::vector<Look> everyAccent() {
    std::vector<Look> looks;
    for (bool dark : {false, true})
        for (const kit::Accent& accent : kit::Accent::presets())
            looks.push_back(Look{dark, accent.id.toStdString()});
    return looks;
}

INSTANTIATE_TEST_SUITE_P(Accents, FocusWalk,
                         ::testing::Combine(::testing::Values(walked[0], walked[1], walked[9]),
                                            ::testing::ValuesIn(everyAccent())),
                         walkName);

// An alert's buttons, the destructive one and the one that keeps things as they are, in every
// accent.
INSTANTIATE_TEST_SUITE_P(AlertAccents, FocusWalk,
                         ::testing::Combine(::testing::Values(alerts[0]),
                                            ::testing::ValuesIn(everyAccent())),
                         walkName);

} // namespace
} // namespace orrindel::testing
