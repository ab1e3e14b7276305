// Reviewed changes of the user's files: the preview sheet with a diff, for a new file and undoing
// a long rule, the sheet of the PATH check, the summary of installing kelto, and the File Changes
// tab with rows, with a long rule in a long folder, with old copies, and empty.

#include "app/application/AppModel.h"
#include "app/common/WindowPresentations.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FileChangesListView.h"
#include "app/filechanges/views/FileChangesView.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/filechanges/views/PathCheckSheet.h"
#include "app/model/DisplayPath.h"
#include "app/shell/IniSettingsStore.h"
#include "app/shell/TimerScheduler.h"
#include "core/files/FileEdit.h"
#include "core/files/ShellPath.h"
#include "core/store/InMemoryStore.h"
#include "tests/app/support/QuietServices.h"
#include "tests/gallery/Gallery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// Copies the characters one for one, with no terminator added, so the byte count equals
// text.size().
Bytes bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Builds a plan in memory only: the path lies in the account's home, but nothing here reads or
// writes that file. The new-file scene reuses the plan and overwrites its fields.
FileEditPlan zshrcPlan() {
    FileEditPlan plan;
    plan.file = plan.target = accountHome() / ".zshrc";
    const std::string before = "# Lines configured by zsh-newuser-install\n"
                               "HISTFILE=~/.histfile\nHISTSIZE=1000\nSAVEHIST=1000\n"
                               "bindkey -e\n\nautoload -Uz compinit\ncompinit\n\n"
                               "alias ll='ls -l'\nexport EDITOR=vim\n";
    plan.current = bytes(before);
    // The old text stays whole as the start of the new bytes, so the diff holds additions only. It
    // already ends in a newline, so the extra "\n" makes an empty line before the block.
    plan.newBytes = bytes(before + "\n" + ShellPath::block(Shell::zsh) + "\n");
    plan.action = ShellPath::historyAction;
    return plan;
}

// The File Changes tab with the model and the temporary home folder it shows.
class FileChangesStage : public QWidget {
  public:
    // The order matters: the home folder and settings exist before the model that is given them,
    // and `fill` needs the model, because record() goes through its history. The view comes last,
    // so it is built over a model that already has its rows.
    explicit FileChangesStage(const std::function<void(FileChangesStage&)>& fill) {
        home = std::filesystem::path(folder_.path().toStdString()) / "home";
        std::filesystem::create_directories(home);
        settings_ = std::make_unique<IniSettingsStore>(folder_.filePath("settings.ini"));
        AppModel::Setup setup;
        setup.store = std::make_shared<InMemoryStore>();
        // History is kept under the temporary home, so the scenes don't touch the history of the
        // person running the gallery.
        setup.history = FileHistory::atHome(home, std::nullopt);
        setup.defaults = settings_.get();
        setup.home = home;
        setup.testNamespace = true;
        setup.clock = std::make_shared<fakes::FakeClock>(Date::now());
        setup.scheduler = std::make_shared<TimerScheduler>();
        fakes::fillQuietServices(setup);
        model_ = std::make_unique<AppModel>(setup);
        fill(*this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            new FileChangesView(model_->fileChangesArea(), [](const std::filesystem::path&) {}));
        resize(640, 440);
    }
    // Creates the parent folders first, as "code/x/.gitignore" needs; for ".zshrc" the parent is
    // the home itself. The temporary stream closes at the end of its statement, so the text is on
    // disk when this returns.
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((home / name).parent_path());
        std::ofstream(home / name, std::ios::binary) << text;
    }
    // Adds a history entry without calling write(), so a scene chooses separately what is on disk.
    // `before` as nullopt records a file that had no earlier content. `age` is in seconds before
    // now: 3 * 3600 puts the change three hours back.
    void record(const std::string& name, const std::string& action,
                std::optional<std::string> before, const std::string& after, double age) {
        const FileHistory& history = model_->history();
        history.record((home / name).string(), action,
                       before ? std::optional<Bytes>(bytes(*before)) : std::nullopt, bytes(after),
                       std::nullopt, std::nullopt, Date{Date::now().sinceReferenceDate - age});
    }
    AppModel& model() { return *model_; }
    std::filesystem::path home;

  private:
    // Members are destroyed in reverse order: the model goes first, then the settings it was given
    // as a raw pointer, then the folder that holds the settings file and the home.
    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppModel> model_;
};

// The summary of installing kelto for bash, whose new terminals lack ~/.local/bin, once both
// edits of ~/.bashrc are confirmed.
std::unique_ptr<QWidget> keltoInstalledForBash() {
    // Runs the install on a throwaway home and keeps only the text of the resulting alert. Folder,
    // settings and model are locals that end with this function, so the returned box must not
    // refer to them.
    QTemporaryDir folder;
    const std::filesystem::path root(folder.path().toStdString());
    const std::filesystem::path home = root / "home";
    const std::filesystem::path executable = root / "app" / "orrindel";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(executable.parent_path());
    // A small script stands in for the application, and owner_all makes it executable, so
    // setup.executable names a file that exists and can be run.
    std::ofstream(executable) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    IniSettingsStore settings(folder.filePath("settings.ini"));
    AppModel::Setup setup;
    setup.store = std::make_shared<InMemoryStore>();
    setup.history = FileHistory::atHome(home, std::nullopt);
    setup.defaults = &settings;
    setup.home = home;
    setup.testNamespace = true;
    setup.clock = std::make_shared<fakes::FakeClock>(Date::now());
    setup.scheduler = std::make_shared<TimerScheduler>();
    setup.executable = executable;
    // Answers in place of a real shell with a fixed PATH that has no ~/.local/bin, so the picture
    // doesn't depend on the shell setup of the machine that draws it.
    setup.shellPathRunner = [](const std::string&, const std::vector<std::string>&,
                               const std::map<std::string, std::string>&) {
        return std::optional<std::string>("ORRINDEL_PATH=/usr/bin:/bin\n");
    };
    fakes::fillQuietServices(setup);
    AppModel model(setup);
    FileChangesModel& changes = model.fileChangesArea();
    changes.installCommand(home, std::string("/bin/bash"));
    QElapsedTimer timer;
    timer.start();
    // Keeps the event loop turning while the PATH check is under way, in slices of at most 50 ms.
    // After 60 seconds the wait ends and the code goes on with whatever edits are pending.
    while (changes.checkingShellPath() && timer.elapsed() < 60'000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // The list is read afresh on each pass instead of being iterated, since confirming an edit
    // changes it. The loop ends only when the list is empty, so it relies on each confirmed edit
    // leaving it.
    while (!changes.pendingFileEdits().empty())
        changes.confirmPendingFileEdit(changes.pendingFileEdits().front().id);
    changes.showFileEditSummary();
    // Takes a copy of the alert, which outlives the model. With no alert set, the box is titled
    // "No summary", so the gap shows in the picture.
    const AppAlert alert = model.alert().value_or(AppAlert::make("No summary", ""));
    // The temporary home reads as a user's own in the picture.
    QString message = QString::fromStdString(alert.message);
    message.replace(QString::fromStdString(home.string()), QStringLiteral("/home/ada"));
    QMessageBox* box =
        WindowPresentations::alertFor(QString::fromStdString(alert.title), message, nullptr);
    // The box has no parent, so the returned pointer is its sole owner. Non-modal, it doesn't
    // block input to other windows while it is shown.
    box->setWindowModality(Qt::NonModal);
    return std::unique_ptr<QWidget>(box);
}

// A folder's name as long as the rules allow, most of it one run of letters no line can break.
std::string longFolder(int number) {
    // For a one-digit number the length is 9 + 1 + 1 + 243 = 254, one below the 255 bytes that
    // common Linux file systems allow for a name. Two digits still fit; three would make 256, and
    // creating the folder would fail.
    return "customer-" + std::to_string(number) + "-" + std::string(243, 'm');
}

// The rule that ignores a .env in a folder of the long name, in a repository in another.
const std::string longRuleAction = "Added /" + longFolder(2) + "/.env to .gitignore";

// Only the builders are stored while the program starts. The widgets, which need a QApplication,
// are made when a builder is called, each time with a new plan or stage.
const gallery::Registrar scenes{{
    {"kelto-installed-alert", "bash-path-and-completion-added",
     [](SceneContext&) { return keltoInstalledForBash(); }},
    {"file-preview-sheet", "diff",
     [](SceneContext&) {
         // Both callbacks are empty, so pressing the sheet's buttons changes no file.
         return std::make_unique<FilePreviewSheet>(
             zshrcPlan(), QStringLiteral("Add to PATH"), [] {}, [] {});
     }},
    // Tab reached the diff: it shows the focus ring.
    {"file-preview-sheet", "diff-focused",
     [](SceneContext&) {
         auto sheet = std::make_unique<FilePreviewSheet>(
             zshrcPlan(), QStringLiteral("Add to PATH"), [] {}, [] {});
         // The init-capture keeps a raw pointer, since the unique_ptr itself is returned. The diff
         // box is looked up only when the focus is set, after the sheet is shown.
         gallery::focusOnceShown(sheet.get(), [sheet = sheet.get()] { return sheet->diffBox(); });
         return sheet;
     }},
    {"file-preview-sheet", "new-file",
     [](SceneContext&) {
         FileEditPlan plan = zshrcPlan();
         plan.file = plan.target = accountHome() / ".claude" / "CLAUDE.md";
         // No current content is what makes this a new file; left in place, the .zshrc text would
         // be compared with the instructions.
         plan.current.reset();
         plan.newBytes = bytes("<!-- orrindel:start -->\n## Secrets\n\nThis machine keeps "
                               "secrets in Orrindel.\n\n- Run a command with a project's "
                               "secrets: `kelto <project> <command>`\n<!-- orrindel:end -->\n");
         plan.action = "Added Orrindel instructions for agents";
         return std::make_unique<FilePreviewSheet>(
             plan, QStringLiteral("Add Instructions"), [] {}, [] {});
     }},
    // Undoing the long rule: the title and the line under it shorten the long names in their
    // middle.
    {"file-preview-sheet", "undo-of-a-long-rule",
     [](SceneContext&) {
         FileEditPlan plan;
         plan.file = plan.target = accountHome() / "code" / longFolder(1) / ".gitignore";
         const std::string rule = "/" + longFolder(2) + "/.env\n";
         // The current text has the rule and the new text lacks it, so the diff is one removed
         // line of 1 + 254 + 5 = 260 characters. The action names the same folder, longFolder(2),
         // so title and diff agree.
         plan.current = bytes("node_modules/\n" + rule);
         plan.newBytes = bytes("node_modules/\n");
         plan.action = "Undid: " + longRuleAction;
         return std::make_unique<FilePreviewSheet>(
             plan, QStringLiteral("Undo"), [] {}, [] {});
     }},
    {"path-check-sheet", "checking",
     [](SceneContext&) { return std::make_unique<PathCheckSheet>([] {}); }},
    {"file-changes", "rows",
     [](SceneContext&) {
         return std::make_unique<FileChangesStage>([](FileChangesStage& stage) {
             // Only .zshrc is on disk, with its text from before the recorded edit; the other two
             // rows have history alone. The ages give one change from today's hours, one two days
             // old and one nine days old.
             stage.write(".zshrc", "export EDITOR=vim\n");
             stage.record(".zshrc", ShellPath::historyAction, "export EDITOR=vim\n",
                          "export EDITOR=vim\n# orrindel\n", 3 * 3600);
             stage.record(".claude/CLAUDE.md", "Added Orrindel instructions for agents",
                          std::nullopt, "<!-- orrindel:start -->\n", 2 * 86400);
             stage.record(".bashrc", "Found after writing", "partial", "whole", 9 * 86400);
         });
     }},
    {"file-changes", "keyboard-on-a-row-button",
     [](SceneContext&) {
         auto stage = std::make_unique<FileChangesStage>([](FileChangesStage& stage) {
             stage.write(".zshrc", "export EDITOR=vim\n");
             stage.record(".zshrc", ShellPath::historyAction, "export EDITOR=vim\n",
                          "export EDITOR=vim\n# orrindel\n", 3 * 3600);
             stage.record(".bashrc", ShellPath::historyAction, "alias ll='ls -l'\n",
                          "alias ll='ls -l'\n# orrindel\n", 2 * 86400);
         });
         // Once on screen, the keyboard is on the second row's Show in File Manager.
         QWidget* shown = stage.get();
         // With the stage as context, the call is dropped if the stage is deleted first. The
         // window is activated before the button is focused, because a widget has keyboard focus
         // only in the active window.
         QTimer::singleShot(0, shown, [shown] {
             shown->activateWindow();
             if (auto* list = shown->findChild<FileChangesListView*>())
                 list->focusButton(1, FileChangesListView::Button::show);
         });
         return stage;
     }},
    // The long rule added to the .gitignore of a repository in a folder of the long name: the
    // path and the change shorten the long names in their middle.
    {"file-changes", "long-rule-in-a-long-folder",
     [](SceneContext&) {
         return std::make_unique<FileChangesStage>([](FileChangesStage& stage) {
             // One string serves both write() and record(), so the entry and the file share a
             // path. The text on disk equals the recorded result, meaning the change is still in
             // place.
             const std::string gitignore = "code/" + longFolder(1) + "/.gitignore";
             stage.write(gitignore, "node_modules/\n/" + longFolder(2) + "/.env\n");
             stage.record(gitignore, longRuleAction, "node_modules/\n",
                          "node_modules/\n/" + longFolder(2) + "/.env\n", 600);
             stage.record(".zshrc", ShellPath::historyAction, "export EDITOR=vim\n",
                          "export EDITOR=vim\n# orrindel\n", 3 * 3600);
         });
     }},
    {"file-changes", "old-copies",
     [](SceneContext&) {
         return std::make_unique<FileChangesStage>([](FileChangesStage& stage) {
             stage.write(".zshrc", "export EDITOR=vim\n");
             // The copy sits beside .zshrc and differs from it (nano against vim). Both files must
             // be written before the import, which looks for them on disk; no record() call is
             // made here.
             stage.write(".zshrc.orrindel-bak", "export EDITOR=nano\n");
             stage.model().fileChangesArea().importLegacyCopies();
         });
     }},
    {"file-changes", "empty",
     [](SceneContext&) { return std::make_unique<FileChangesStage>([](FileChangesStage&) {}); }},
}};

} // namespace
