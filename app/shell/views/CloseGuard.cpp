/*
 * Filters a window's events so that a close goes through only when nothing typed would be lost. A
 * close event is either let past to the window's own handler or swallowed while a question is
 * asked. The answer arrives later through a callback, and a discard closes the window a second
 * time with the question bypassed. A close that ends in the window hiding raises a generation
 * number in the selection model.
 */
#include "app/shell/views/CloseGuard.h"

#include "app/application/AppModel.h"
#include "app/common/WindowPresentations.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"
#include "kit/CorvoButtonStyle.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace orrindel {

namespace {
constexpr const char* guardProperty = "orrindelCloseGuard";
}

CloseGuard::CloseGuard(QWidget* window, AppModel* model, Ask ask)
    : QObject(window), window_(window), model_(model),
      ask_(ask ? std::move(ask) : Ask(&CloseGuard::askInSheet)) {
    // The window carries a pointer to its guard as a property, which lets the static functions
    // find it from the window alone.
    window->setProperty(guardProperty, QVariant::fromValue<QObject*>(this));
    window->installEventFilter(this);
}

CloseGuard* CloseGuard::of(QWidget* window) {
    return qobject_cast<CloseGuard*>(window->property(guardProperty).value<QObject*>());
}

void CloseGuard::closeDirectly(QWidget* window) {
    CloseGuard* guard = of(window);
    if (guard)
        guard->direct_ = true;
    // close() delivers its event before it returns, so the flag covers just this one close; left
    // set, it would let later closes skip the question.
    window->close();
    if (guard)
        guard->direct_ = false;
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        if (direct_ || letClose()) {
            // Counted once the window really goes, which its own handler may still refuse.
            closing_ = true;
            // An accepted close hides the window before control returns to the event loop. If the
            // handler refuses instead, this timer clears the flag, so that a later plain hide is
            // not counted as a close.
            QTimer::singleShot(0, this, [this] { closing_ = false; });
            return false;
        }
        event->ignore();
        // Returning true keeps the event from the window's own close handler, and the ignored
        // event tells close() that the window stays.
        return true;
    }
    if (event->type() == QEvent::Hide && closing_) {
        closing_ = false;
        if (model_)
            model_->selection().setWindowCloseGeneration(
                model_->selection().windowCloseGeneration() + 1);
    }
    return QObject::eventFilter(watched, event);
}

bool CloseGuard::letClose() {
    if (shouldClose_ && !shouldClose_(window_))
        return false;
    if (!model_)
        return true;
    if (!model_->selection().detailHasUnsavedChanges() &&
        model_->sheets().typedInputSheets().empty())
        return true;
    // The answer comes after this function has returned, when the window or the model may be gone,
    // so both are held weakly.
    QPointer<QWidget> window = window_;
    QPointer<AppModel> model = model_;
    ask_(window_, *model_, [window, model](bool discard) {
        if (!discard || !window)
            return;
        // Unsaved work is dropped before the window closes; a model that has gone has none left to
        // drop, and the window closes all the same.
        if (model)
            model->discardUnsavedWork();
        closeDirectly(window);
    });
    // This close is refused even if the user then discards, because the callback starts a new one
    // that passes neither the veto nor the question again.
    return false;
}

QMessageBox* CloseGuard::discardAlert(const AppModel& model, const QString& destructiveTitle,
                                      QWidget* parent) {
    auto* alert = new QMessageBox(parent);
    kit::setAlertIcon(alert, QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    // With both unsaved edits and typed sheet input, the text speaks of the edits only.
    if (model.selection().detailHasUnsavedChanges()) {
        alert->setText(QString::fromStdString(model.discardPromptTitle()));
        alert->setInformativeText(QStringLiteral("Your edits have not been saved."));
    } else {
        alert->setText(QStringLiteral("Discard what you entered?"));
        alert->setInformativeText(
            QStringLiteral("The open sheet has input that has not been saved."));
    }
    keepReadableWidth(alert);
    kit::readInScreenOrder(alert);
    kit::giveButtonsRoles(alert);
    QPushButton* keep = alert->addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    QPushButton* discard = alert->addButton(destructiveTitle, QMessageBox::DestructiveRole);
    kit::CorvoButtonStyle::apply(discard, kit::CorvoButtonStyle::destructive(
                                              kit::CorvoButtonStyle::DestructiveVariant::solid));
    alert->setDefaultButton(keep);
    alert->setEscapeButton(keep);
    return alert;
}

void CloseGuard::askInSheet(QWidget* window, AppModel& model, std::function<void(bool)> done) {
    QMessageBox* alert = discardAlert(model, QStringLiteral("Discard and Close"), window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // The result rests on the clicked button's role: no button, or any but the destructive one,
    // counts as keeping the window open.
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, done = std::move(done)] {
        QAbstractButton* chosen = alert->clickedButton();
        done(chosen && alert->buttonRole(chosen) == QMessageBox::DestructiveRole);
    });
    alert->open();
}

} // namespace orrindel
