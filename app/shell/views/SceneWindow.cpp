#include "app/shell/views/SceneWindow.h"

#include "app/common/OnScreen.h"
#include "app/common/WindowFrame.h"
#include "app/common/WindowMove.h"
#include "app/shell/views/CentredOver.h"
#include "app/shell/views/KeyboardBackAfterDialogs.h"
#include "app/shell/views/KeyboardToModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace orrindel {

SceneWindow::SceneWindow(Shape shape, std::unique_ptr<QWidget> content)
    : QWidget(nullptr, Qt::Window), content_(content.release()), centred_(shape.centred),
      fitsContent_(shape.fitsContent), opensOverOthers_(shape.opensOverOthers) {
    setWindowTitle(shape.title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    if (shape.fitsContent)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    if (shape.minimumSize)
        setMinimumSize(*shape.minimumSize);
    if (shape.defaultSize)
        resize(*shape.defaultSize);
    else
        adjustSize();
    qApp->installEventFilter(this);
    new KeyboardBackAfterDialogs(this);
    new KeyboardToModalDialogs(this);
}

bool SceneWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (auto* dialog = qobject_cast<QDialog*>(watched);
            dialog && !event->spontaneous() && dialog->parentWidget() &&
            dialog->parentWidget()->window() == this) {
            appearing_.removeAll(dialog);
            appearing_.append(dialog);
            // Before the dialog's own placement, which guesses at the frames.
            placeAppearing(dialog);
        }
        break;
    // Sized once more as it shows, as a sheet that reads its file does; put elsewhere by the
    // window manager as it maps it; on screen, framed by the window manager.
    case QEvent::Resize:
        if (QWidget* dialog = appearing(watched))
            placeAppearing(dialog);
        else if (!event->spontaneous())
            keepCentre(watched, static_cast<QResizeEvent*>(event)->oldSize());
        else
            keepOnScreenAnswered(watched);
        break;
    case QEvent::Move:
    case QEvent::Expose:
        if (QWidget* dialog = appearing(watched))
            placeAppearing(dialog);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* SceneWindow::appearing(const QObject* watched) const {
    for (const QPointer<QWidget>& dialog : appearing_)
        if (dialog && (dialog == watched || dialog->windowHandle() == watched))
            return dialog;
    return nullptr;
}

void SceneWindow::placeAppearing(QWidget* dialog) {
    // Not while the window manager maps it: it is framed once it is on screen.
    const bool mapping =
        dialog->windowHandle() && dialog->windowHandle()->isVisible() && !isOnScreen(*dialog);
    if (mapping)
        return;
    if (const QPoint place = centredOver(*dialog, *this); dialog->pos() != place)
        moveWindow(*dialog, place);
    // Once on screen, framed by the window manager, it is where it stays: from then on it is the
    // user's to move, and it keeps its centre as it grows.
    if (isOnScreen(*dialog))
        appearing_.removeAll(dialog);
}

void SceneWindow::keepCentre(QObject* watched, const QSize& before) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !before.isValid() || !dialog->isVisible() || !dialog->parentWidget() ||
        dialog->parentWidget()->window() != this || !isOnScreen(*dialog))
        return;
    if (const QPoint place = grownAboutItsCentre(*dialog, before); dialog->pos() != place)
        moveWindow(*dialog, place);
}

void SceneWindow::keepOnScreenAnswered(QObject* watched) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isVisible() || !dialog->parentWidget() ||
        dialog->parentWidget()->window() != this || !isOnScreen(*dialog))
        return;
    answered_.removeAll(dialog);
    answered_.append(dialog);
    keepAnsweredOnScreenLater_.request();
}

void SceneWindow::keepAnsweredOnScreen() {
    for (const QPointer<QWidget>& dialog : std::exchange(answered_, {}))
        if (dialog && dialog->isVisible() && isOnScreen(*dialog))
            if (const QPoint place = keptOnScreen(*dialog); dialog->pos() != place)
                moveWindow(*dialog, place);
}

void SceneWindow::showEvent(QShowEvent* event) {
    if (centred_ && !placed_) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameOf(*this);
            frame.moveCenter(screen->availableGeometry().center());
            move(positionFor(*this, frame));
        }
    }
    placed_ = true;
    if (fitsContent_) {
        keepOnScreen();
        // Until the window manager has framed it, its frame is a guess (the one it had before,
        // shown again), and the places it reports on the way are its own: looked at again once
        // it is on the screen.
        whenOnScreen(this, [window = QPointer<SceneWindow>(this)] {
            if (window && window->isVisible())
                window->keepOnScreenLater_.request();
        });
    }
    QWidget::showEvent(event);
}

void SceneWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A tab or a page that needs more room makes the window grow downwards from where it stands.
    if (fitsContent_ && isVisible())
        keepOnScreenLater_.request();
}

void SceneWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (lookAgainAfterMove_ && event->spontaneous()) {
        lookAgainAfterMove_ = false;
        keepOnScreenLater_.request();
    }
}

void SceneWindow::keepOnScreen() {
    // Only at the size it asks for: the window manager's report of a size asked for a moment
    // earlier, on the way to this one, may arrive after it, and the window would move for a size
    // it no longer has.
    if (fitsContent_ && size() != minimumSize())
        return;
    // Nor while the window manager maps it: a place it reports then may be where it puts the frame
    // before it moves it where the window asked to be, and moving there would keep it.
    if (windowHandle() && windowHandle()->isVisible() && !isOnScreen(*this))
        return;
    // Left alone where it fits: a window that was never placed is the window manager's to place.
    if (const QPoint place = keptOnScreen(*this); place != pos()) {
        lookAgainAfterMove_ = true;
        moveWindow(*this, place);
    }
}

} // namespace orrindel
