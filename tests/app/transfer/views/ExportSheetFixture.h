/*
 * Gives the export tests a window to work in and the means to look at it: find the visible sheet,
 * wait for a condition, read the menu's titles and read an exported file back. The constructor
 * fills the store, and showWindow() must run before sheet() is asked for.
 */
#pragma once

// The Export sheet on a window's presentations over the in-memory store: a project with three
// text keys and a file secret, a folder of the app in the temporary home to export into.

#include "app/common/WindowPresentations.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportMenuItems.h"
#include "app/transfer/views/ExportPresentations.h"
#include "app/transfer/views/ExportSheet.h"
#include "tests/app/support/ModelFixture.h"

#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace orrindel::testing {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a test that needs to know it exists has
// to check that separately.
inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ExportSheetFixture : public ModelFixture {
  protected:
    ExportSheetFixture() {
        setupDoneBefore();
        fs::create_directories(folderOfApp());
        for (const char* name : {"API_KEY", "DB_URL", "PORT"})
            addSecret("my-app", name);
        addFileSecret("my-app", "CERT", "cert.pem", "pem");
    }
    // The window goes first, while the model of the base class is still alive, because its
    // presentations refer to that model.
    ~ExportSheetFixture() override { window.reset(); }

    fs::path folderOfApp() const { return home() / "code" / "my-app"; }
    fs::path envFile() const { return folderOfApp() / ".env"; }

    // Keeps a model that the test has already loaded and prepared. The presentations belong to the
    // window, so the plain pointer is valid only as long as the window is.
    void showWindow() {
        if (!model)
            loadedModel();
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        window->show();
        presentations = new WindowPresentations(*model, false, window.get());
        addExportPresentations(*presentations);
    }
    // Hidden sheets may still be children of the window, so only a visible one counts; null means
    // none is open.
    ExportSheet* sheet() const {
        for (auto* each : window->findChildren<ExportSheet*>())
            if (each->isVisible())
                return each;
        return nullptr;
    }
    // Runs the event loop while waiting and gives false if the condition still doesn't hold after
    // 60 seconds.
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60'000); }
    // Builds a new menu on each call, so the titles and their enabled state reflect the model at
    // that moment. It needs a loaded model but no window.
    QStringList menuTitles(const std::optional<std::string>& project, bool enabledOnly) {
        QMenu menu;
        addExportMenuItems(menu, model->exportArea(), project);
        QStringList titles;
        for (QAction* action : menu.actions())
            if (!enabledOnly || action->isEnabled())
                titles << action->text();
        return titles;
    }

    std::unique_ptr<QWidget> window;
    WindowPresentations* presentations = nullptr;
};

} // namespace orrindel::testing
