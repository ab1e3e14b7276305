#pragma once

// The main window over a model on the in-memory store, shown on the X display.

#include "app/main/MainWindow.h"
#include "tests/app/support/ModelFixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace orrindel::testing {

class MainWindowOnDisplay : public ModelFixture {
  protected:
    // The window over the model as it is now, at the application's default size, active.
    MainWindow& showMainWindow() {
        window = std::make_unique<MainWindow>(*model);
        window->resize(1040, 680);
        window->show();
        EXPECT_TRUE(becomesActive(window.get()));
        return *window;
    }
    // Lets the window follow a change of the model.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void TearDown() override { window.reset(); }

    std::unique_ptr<MainWindow> window;
};

} // namespace orrindel::testing
