#pragma once

#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/selection/SelectionModel.h"
#include "app/shell/views/OrrindelCommands.h"
#include "app/shell/views/SystemClipboard.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/FakeServices.h"
#include "tests/keyboard/Keys.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testing {

// The application on the display at its main window, project web chosen, its two secrets
// (API_KEY and TOKEN) in the list; the clipboard the system's.
struct WebSecretsWindow {
    void openWindow() {
        h.store->addSecret({"web", "API_KEY", {'k', '1'}, {}});
        h.store->addSecret({"web", "TOKEN", {'s', '3'}, {}});
        window = h.startToActiveMainWindow();
        ASSERT_TRUE(window);
        main = window->findChild<MainWindow*>();
        commands = window->findChild<OrrindelCommands*>();
        ASSERT_TRUE(main && commands);
        h.app->model().selection().setSidebarSelection(SidebarItem::project("web"));
        list = main->secretList()->list();
        ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 2; }));
    }

    QMenuBar* menuBar() { return commands->menuBar(); }
    // The menu bar's menu of that title ("&Edit"); null without one.
    QMenu* menu(const QString& title) {
        for (QAction* each : menuBar()->actions())
            if (each->text() == title)
                return each->menu();
        return nullptr;
    }

    AppHarness h{true,
                 {.authenticator = std::make_shared<fakes::FakeAuthenticator>(),
                  .clipboard = std::make_shared<SystemClipboard>(),
                  .ownQuit = false}};
    QWidget* window = nullptr;
    MainWindow* main = nullptr;
    OrrindelCommands* commands = nullptr;
    QListView* list = nullptr;
};

} // namespace orrindel::testing
