#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;
class QWidget;

namespace orrindel {

class AppModel;

// Stands in front of closing the main or the setup window: the window's own veto is asked
// first, then, while the secret editor holds unsaved changes or an open sheet holds typed
// input, the user is asked in a sheet with "Keep Editing" and "Discard and Close"; the window
// closes only after a discard. Every close that goes through is counted for the model.
// Lives as long as its window. Main thread only.
class CloseGuard : public QObject {
    Q_OBJECT

  public:
    // Asks the user; calls `done` once with true to discard and close.
    using Ask =
        std::function<void(QWidget* window, AppModel& model, std::function<void(bool)> done)>;
    // The window's own say on closing; false keeps it open without asking.
    using ShouldClose = std::function<bool(QWidget* window)>;

    // The model is held weakly. Empty `ask`: the close sheet below.
    CloseGuard(QWidget* window, AppModel* model, Ask ask = {});

    void setShouldClose(ShouldClose shouldClose) { shouldClose_ = std::move(shouldClose); }

    // The guard of a window, or null.
    static CloseGuard* of(QWidget* window);
    // Closes the window without asking (after a discard, or when another window takes over).
    static void closeDirectly(QWidget* window);

    // The alert that asks before unsaved input is thrown away: "Keep Editing" first and
    // default (Return keeps editing, and so does Escape), then `destructiveTitle`.
    static QMessageBox* discardAlert(const AppModel& model, const QString& destructiveTitle,
                                     QWidget* parent);
    // The default question on closing: the alert above with "Discard and Close", as a sheet on
    // the window.
    static void askInSheet(QWidget* window, AppModel& model, std::function<void(bool)> done);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool letClose();

    QWidget* window_;
    QPointer<AppModel> model_;
    Ask ask_;
    ShouldClose shouldClose_;
    bool direct_ = false;
    bool closing_ = false;
};

} // namespace orrindel
