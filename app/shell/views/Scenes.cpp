#include "app/shell/views/Scenes.h"

#include "app/main/MainWindow.h"

namespace orrindel {

namespace {

std::unique_ptr<QWidget> emptyContent(QSize size = {}) {
    auto content = std::make_unique<QWidget>();
    if (size.isValid())
        content->setMinimumSize(size);
    return content;
}

} // namespace

std::unique_ptr<SceneWindow> makeMainWindow(AppModel& model) {
    return std::make_unique<SceneWindow>(SceneWindow::Shape{.title = QStringLiteral("Orrindel"),
                                                            .minimumSize = QSize(860, 500),
                                                            .defaultSize = QSize(1040, 680)},
                                         std::make_unique<MainWindow>(model));
}

std::unique_ptr<SceneWindow> makeSetupWindow() {
    return std::make_unique<SceneWindow>(
        SceneWindow::Shape{.title = QStringLiteral("Set Up Orrindel"), .centred = true},
        emptyContent(QSize(640, 600)));
}

std::unique_ptr<SceneWindow> makeSettingsWindow() {
    return std::make_unique<SceneWindow>(SceneWindow::Shape{.title = QStringLiteral("Settings")},
                                         emptyContent(QSize(560, 400)));
}

} // namespace orrindel
