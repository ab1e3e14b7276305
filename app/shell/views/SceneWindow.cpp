#include "app/shell/views/SceneWindow.h"

#include "app/shell/views/CentredOver.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QVBoxLayout>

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
}

bool SceneWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool shown = event->type() == QEvent::Show && !event->spontaneous();
    const bool placed = event->type() == QEvent::Move && event->spontaneous();
    if (!shown && !placed)
        return QWidget::eventFilter(watched, event);
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->parentWidget() || dialog->parentWidget()->window() != this)
        return QWidget::eventFilter(watched, event);
    if (shown) {
        appearing_.append(dialog);
    } else if (appearing_.removeAll(dialog) > 0) {
        if (const QPoint place = centredOver(*dialog, *this); dialog->pos() != place)
            dialog->move(place);
    }
    return QWidget::eventFilter(watched, event);
}

void SceneWindow::showEvent(QShowEvent* event) {
    if (centred_ && !placed_) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    placed_ = true;
    if (fitsContent_)
        keepOnScreen();
    QWidget::showEvent(event);
}

void SceneWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A tab or a page that needs more room makes the window grow downwards from where it stands.
    if (fitsContent_ && isVisible())
        keepOnScreenLater_.request();
}

void SceneWindow::keepOnScreen() {
    // Left alone where it fits: a window that was never placed is the window manager's to place.
    if (const QPoint place = keptOnScreen(*this); place != pos())
        move(place);
}

} // namespace orrindel
