#include "app/shell/views/SceneWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace orrindel {

SceneWindow::SceneWindow(Shape shape, std::unique_ptr<QWidget> content)
    : QWidget(nullptr, Qt::Window), content_(content.release()), centred_(shape.centred),
      opensOverOthers_(shape.opensOverOthers) {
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
    QWidget::showEvent(event);
}

} // namespace orrindel
