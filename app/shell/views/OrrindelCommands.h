#pragma once

#include "kit/LaterOnce.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QUndoStack;
class QWidget;

namespace orrindel {

class AppModel;
class UpdateController;

// The application's menus and keyboard commands, in a window's menu bar: File, View, Secrets,
// Setup, Window and Help (and Edit where the window keeps an undo stack: its Undo and Redo, and
// Cut, Copy, Paste and Select All for the focused text field, Copy also for the focused secret
// list), with the rule that enables each item. Items that act on the secret being edited call what
// the frontmost window offers (FocusedValue); everything else is a model operation or a window
// opened by its id. Holds no state of its own.
class OrrindelCommands : public QObject {
    Q_OBJECT

  public:
    enum class Item {
        checkForUpdates,
        contactSupport,
        settings,
        quit,
        newSecret,
        importEnv,
        save,
        undo,
        redo,
        cut,
        copy,
        paste,
        selectAll,
        sortBy,
        newProject,
        copyName,
        copyValue,
        editSecret,
        reveal,
        deleteSecret,
        lock,
        mainWindow,
        installCommand,
        addToAgents,
        copySetupPrompt,
        showSetupAgain,
    };

    struct Setup {
        AppModel& model;
        UpdateController& updates;
        std::function<void(const std::string& id)> openWindow;
        std::function<void()> quit;
        // Hands a link to its handler; false when none took it. Empty: the desktop's handler.
        std::function<bool(const QUrl&)> openLink;
        // Empty: the user database.
        std::function<std::optional<std::string>()> loginShell;
        // The flows behind the first three Setup items; an item whose flow is missing is not
        // offered. The model looks at the command and the agents again afterwards.
        std::function<void(AppModel&, const std::optional<std::string>& loginShell)> installCommand;
        std::function<void(AppModel&)> addAgentInstructions;
        std::function<void(AppModel&)> copySetupPrompt;
        // Adds the export items for the selected project to the File menu; may be empty.
        std::function<void(QMenu*, AppModel&, const std::optional<std::string>& project)>
            exportItems;
    };

    OrrindelCommands(Setup setup, QWidget* window);

    QMenuBar* menuBar() const { return menuBar_; }
    // Null for an item this build does not offer.
    QAction* action(Item item) const;

    // Evaluates every enabling rule again; done by itself when what they read changes.
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* add(QMenu* menu, Item item, const QString& title, const QKeySequence& shortcut,
                 std::function<void()> run);
    void addEditMenu(QUndoStack* stack);
    void scheduleRefresh();
    std::optional<std::string> sortableProject() const;
    void fillSortMenu();
    void fillExportItems();
    bool canCopySelected(bool value) const;
    void copyName();
    void copyValue();
    void runSetupItem(const std::function<void()>& flow);

    Setup setup_;
    QWidget* window_;
    QMenuBar* menuBar_;
    QMenu* secrets_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    QAction* exportStart_ = nullptr;
    QAction* exportEnd_ = nullptr;
    std::map<Item, QAction*> actions_;
    kit::LaterOnce refreshLater_{this, [this] { refresh(); }};
};

} // namespace orrindel
