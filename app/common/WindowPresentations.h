#pragma once

#include "app/common/AlertWidth.h"
#include "kit/LaterOnce.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QMessageBox;
class QWidget;

namespace orrindel {

class AppModel;

// Shows the sheets and alerts the model asks for by setting its members, on exactly one
// window: the setup window while the guided setup is shown, the main window otherwise. On the
// other window every request reads as absent and nothing is written back. A request made while
// the window is not on screen waits in the model until it is. Everything shown, and every
// dismissal, goes through the model; this object keeps only the dialogs it has open.
class WindowPresentations : public QObject {
    Q_OBJECT

  public:
    // One thing the model can ask a window to show.
    struct Presentation {
        // What the model asks for now, by identity; none: nothing. A new identity replaces the
        // dialog that shows.
        std::function<std::optional<QString>(const AppModel&)> request;
        // Makes the dialog, parented to the window; it is opened window-modal.
        std::function<QDialog*(AppModel& model, QWidget* window)> make;
        // Written back when the user closes the dialog on the window that shows it.
        std::function<void(AppModel&)> dismissed;
        // Sheets tell the model that they cover the detail pane; alerts do not.
        bool overDetail = true;
        // Runs as a task of its own once the dialog has gone, whatever closed it.
        std::function<void(AppModel&)> afterGone;
    };

    // Makes a sheet's content from another part of the application; empty ones never show.
    using SheetMaker = std::function<QDialog*(AppModel& model, QWidget* window)>;
    struct Sheets {
        SheetMaker addSecret;
        SheetMaker importFile;
        SheetMaker turnOnBackups;
        SheetMaker confirmBackupPassword;
    };

    WindowPresentations(AppModel& model, bool isSetupWindow, QWidget* window, Sheets sheets = {});
    ~WindowPresentations() override;

    // Adds a presentation after the ones already there (the export, the review of file
    // changes and the question before a .env.example file is replaced come with their flows).
    void add(Presentation presentation);

    // Whether this window shows the model's presentations now.
    bool isActive() const;
    // The model's alert as this window shows it; null when none is up here.
    QMessageBox* alertBox() const;
    QMessageBox* noticeBox() const;

    // The alert for one of the model's alerts: the information icon, its title and message as
    // written, and "OK".
    static QMessageBox* alertFor(const QString& title, const QString& message, QWidget* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Open {
        Presentation presentation;
        QPointer<QDialog> dialog;
        QString identity;
    };

    void scheduleSync();
    void sync();
    // As sync, with the window on the screen or not, as the caller has found.
    void syncPlaced(bool onScreen);
    void show(Open& open, const QString& identity);
    void drop(Open& open);
    void userClosed(Open& open, QDialog* dialog);

    AppModel& model_;
    bool isSetupWindow_;
    QWidget* window_;
    std::vector<std::unique_ptr<Open>> presentations_;
    Open* alert_ = nullptr;
    Open* notice_ = nullptr;
    kit::LaterOnce syncLater_{this, [this] { sync(); }};
    // A sheet is wanted before the window is on screen: it opens once the window is.
    bool waitingForScreen_ = false;
};

} // namespace orrindel
