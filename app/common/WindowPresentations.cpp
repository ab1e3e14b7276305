/*
 * Keeps the dialogs of one window in step with the application model. Each presentation has a
 * request function that yields an identity while its dialog is wanted; a sync compares that with
 * the dialog open now and closes or opens accordingly. Model changes and the window's show and
 * hide events ask for a sync, which is put off until the change is done. When the user closes a
 * dialog, the presentation's dismissed function tells the model; when the model withdraws the
 * request, the dialog is closed without that call.
 */
#include "app/common/WindowPresentations.h"

#include "app/application/AppModel.h"
#include "app/common/FocusReturn.h"
#include "app/common/FollowModel.h"
#include "app/common/OnScreen.h"
#include "app/common/SheetMarker.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/moving/MovingModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"

#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace orrindel {

namespace {

using Presentation = WindowPresentations::Presentation;

// The alert's id is the identity, so an alert with another id replaces the one shown even when its
// words are the same.
std::optional<QString> alertIdentity(const std::optional<AppAlert>& alert) {
    if (!alert)
        return std::nullopt;
    return alert->id.toString();
}

Presentation alertPresentation(std::optional<AppAlert> (*read)(const AppModel&),
                               void (*clear)(AppModel&)) {
    return Presentation{
        .request = [read](const AppModel& model) { return alertIdentity(read(model)); },
        .make = [read](AppModel& model, QWidget* window) -> QDialog* {
            // Dereferencing the alert relies on request having found one just before, in the same
            // sync.
            auto alert = read(model);
            return WindowPresentations::alertFor(QString::fromStdString(alert->title),
                                                 QString::fromStdString(alert->message), window);
        },
        .dismissed = clear,
        .overDetail = false,
    };
}

// A sheet asked for by a Boolean member: shown while it is true, false once dismissed.
Presentation flagPresentation(std::function<bool(const AppModel&)> read,
                              std::function<void(AppModel&, bool)> write,
                              WindowPresentations::SheetMaker make) {
    return Presentation{
        .request = [read = std::move(read)](const AppModel& model) -> std::optional<QString> {
            if (!read(model))
                return std::nullopt;
            // A constant identity: while the flag stays true, the open sheet is left alone and not
            // replaced.
            return QStringLiteral("shown");
        },
        .make = std::move(make),
        .dismissed = [write = std::move(write)](AppModel& model) { write(model, false); },
    };
}

} // namespace

QMessageBox* WindowPresentations::alertFor(const QString& title, const QString& message,
                                           QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setTextFormat(Qt::PlainText);
    kit::setAlertIcon(box, QMessageBox::Information);
    // A title-less alert still shows its message in full.
    if (title.isEmpty()) {
        box->setText(message);
    } else {
        box->setText(title);
        box->setInformativeText(message);
    }
    keepReadableWidth(box);
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    // OK is both the default and the escape button, so Return and Escape each close the alert.
    box->setEscapeButton(ok);
    return box;
}

WindowPresentations::WindowPresentations(AppModel& model, bool isSetupWindow, QWidget* window,
                                         Sheets sheets)
    : QObject(window), model_(model), isSetupWindow_(isSetupWindow), window_(window) {
    // In this order: the sheets, then the model's alert, then the export notice.
    if (sheets.addSecret)
        add(flagPresentation([](const AppModel& m) { return m.sheets().showingAddSecret(); },
                             [](AppModel& m, bool value) { m.sheets().setShowingAddSecret(value); },
                             std::move(sheets.addSecret)));
    if (sheets.importFile)
        add(flagPresentation(
            [](const AppModel& m) { return m.importArea().showingImport(); },
            [](AppModel& m, bool value) { m.importArea().setShowingImport(value); },
            std::move(sheets.importFile)));
    if (sheets.turnOnBackups)
        add(flagPresentation(
            [](const AppModel& m) { return m.sheets().showingTurnOnBackups(); },
            [](AppModel& m, bool value) { m.sheets().setShowingTurnOnBackups(value); },
            std::move(sheets.turnOnBackups)));
    if (sheets.confirmBackupPassword)
        add(flagPresentation(
            [](const AppModel& m) { return m.sheets().showingConfirmBackupPassword(); },
            [](AppModel& m, bool value) { m.sheets().setShowingConfirmBackupPassword(value); },
            std::move(sheets.confirmBackupPassword)));
    add(alertPresentation([](const AppModel& m) { return m.alert(); },
                          [](AppModel& m) { m.setAlert(std::nullopt); }));
    // Kept for alertBox. The new presentation is at the back only directly after its add; the
    // pointer stays good as more are added, since the list holds unique pointers.
    alert_ = presentations_.back().get();
    add(alertPresentation([](const AppModel& m) { return m.exportArea().exportNotice(); },
                          [](AppModel& m) { m.exportArea().setExportNotice(std::nullopt); }));
    notice_ = presentations_.back().get();

    window->installEventFilter(this);
    followModel(model, this, [this] { scheduleSync(); });
    connect(&model.fileChangesArea(), &FileChangesModel::changed, this,
            &WindowPresentations::scheduleSync);
    connect(&model.movingArea(), &MovingModel::changed, this, &WindowPresentations::scheduleSync);
}

// A dialog may outlive this object while the window's children are deleted; its finished signal
// must not reach it then.
WindowPresentations::~WindowPresentations() {
    for (auto& open : presentations_)
        if (open->dialog)
            open->dialog->disconnect(this);
}

void WindowPresentations::add(Presentation presentation) {
    auto open = std::make_unique<Open>();
    open->presentation = std::move(presentation);
    presentations_.push_back(std::move(open));
    scheduleSync();
}

void WindowPresentations::scheduleSync() {
    // Like a view update, after the change that asked: the model finishes its own rules first
    // (a sheet it refuses never shows).
    syncLater_.request();
}

// The setup window is active while the model shows onboarding, the other kind of window while it
// doesn't, so the two don't both present the same request.
bool WindowPresentations::isActive() const {
    return model_.showsOnboarding() == isSetupWindow_;
}

QMessageBox* WindowPresentations::alertBox() const {
    return alert_ ? qobject_cast<QMessageBox*>(alert_->dialog.data()) : nullptr;
}

QMessageBox* WindowPresentations::noticeBox() const {
    return notice_ ? qobject_cast<QMessageBox*>(notice_->dialog.data()) : nullptr;
}

bool WindowPresentations::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        scheduleSync();
    return QObject::eventFilter(watched, event);
}

void WindowPresentations::sync() {
    // A sheet opens once the window manager has put the window on the screen: asked for before,
    // it would be centred over where the window was not yet, and come on screen there.
    syncPlaced(isOnScreen(*window_));
}

void WindowPresentations::syncPlaced(bool onScreen) {
    // With the window hidden or inactive nothing is wanted, and the loop closes the dialogs that
    // are open.
    const bool live = isActive() && window_->isVisible();
    for (auto& open : presentations_) {
        std::optional<QString> wanted;
        if (live)
            wanted = open->presentation.request(model_);
        // A changed identity closes the old dialog first, and the next check can open the new one
        // in the same pass: going from alert A to alert B drops A, then shows B.
        if (open->dialog && (!wanted || *wanted != open->identity))
            drop(*open);
        if (wanted && !open->dialog && onScreen)
            show(*open, *wanted);
        // One wait serves all presentations; its callback goes through them again with the
        // requests as they are by then.
        if (wanted && !open->dialog && !onScreen && !waitingForScreen_) {
            waitingForScreen_ = true;
            whenOnScreen(window_, [this] {
                waitingForScreen_ = false;
                // Passes true instead of asking isOnScreen again, since the wait may end for a
                // window that was never exposed.
                syncPlaced(true);
            });
        }
    }
}

void WindowPresentations::show(Open& open, const QString& identity) {
    // Before the sheet's marks turn off what it covers.
    QWidget* had = window_->focusWidget();
    QDialog* dialog = open.presentation.make(model_, window_);
    // A maker may decline; nothing is recorded then, so the next sync asks it again.
    if (!dialog)
        return;
    open.dialog = dialog;
    open.identity = identity;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (open.presentation.overDetail)
        new SheetMarker(model_.sheets(), SheetMarker::Kind::overDetail, dialog);
    connect(dialog, &QDialog::finished, this, [this, &open, dialog] { userClosed(open, dialog); });
    returnFocusAfter(dialog, had);
    dialog->open();
}

void WindowPresentations::drop(Open& open) {
    // Forgotten and disconnected before close, whose finished signal would otherwise reach
    // userClosed and have dismissed clear a request the model may just have made anew.
    QDialog* dialog = open.dialog;
    open.dialog = nullptr;
    dialog->disconnect(this);
    dialog->close();
    // Runs from the event loop, once this pass is over; tied to this object, the call is dropped
    // if the object goes first.
    if (open.presentation.afterGone)
        QTimer::singleShot(0, this, [this, &open] { open.presentation.afterGone(model_); });
}

void WindowPresentations::userClosed(Open& open, QDialog* dialog) {
    if (open.dialog != dialog)
        return;
    // Cleared first: dismissed changes the model, and a sync that follows must not take the closed
    // dialog for an open one.
    open.dialog = nullptr;
    // An inactive window leaves the model's request as it is, so the other window can still show
    // it.
    if (isActive() && open.presentation.dismissed)
        open.presentation.dismissed(model_);
    if (open.presentation.afterGone)
        QTimer::singleShot(0, this, [this, &open] { open.presentation.afterGone(model_); });
}

} // namespace orrindel
