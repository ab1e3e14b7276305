/*
 * Gives the editor tests a real main window over a model whose services are fakes. The window is
 * built on the first call to window(), and the other helpers go through it, so a test stores its
 * secrets first, then shows a project, selects a row or opens the sheet. Waiting is done by
 * running the event loop, never by blocking it.
 */
#pragma once

// The main window over the in-memory store and the fake services, with helpers for the secret
// editor's journeys: finding the detail pane and the New Secret sheet, selecting rows, waiting.

#include "app/editor/AddSecretSheet.h"
#include "app/editor/SecretDetail.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/support/ModelFixture.h"
#include "tests/app/support/PresentedSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace orrindel::testing {

class EditorFixture : public ModelFixture {
  protected:
    EditorFixture() { setupDoneBefore(); }

    // A test that fills window_ itself, as the keyring test does, gets that window back here and
    // in every helper.
    MainWindow& window() {
        if (!window_) {
            window_ = std::make_unique<MainWindow>(loadedModel());
            presentSheets(*model, window_.get());
            window_->resize(1100, 720);
            window_->show();
            QApplication::setActiveWindow(window_.get());
            waitFor([this] { return QApplication::activeWindow() == window_.get(); });
        }
        return *window_;
    }
    // Waits, with events running, until the condition holds (a generous deadline for a busy
    // machine); false when it never did.
    static bool waitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(30'000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
        return true;
    }
    SecretDetail* pane() {
        // Lets queued updates settle first. The result is null when the column shows something
        // other than a secret, and it should be fetched again after a save or a new selection.
        QApplication::processEvents();
        return qobject_cast<SecretDetail*>(window().detail()->pane());
    }
    void selectSecret(const std::string& id) {
        auto* list = window().secretList()->list();
        const auto& rows = window().secretList()->rows()->summaries();
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            if (rows[static_cast<std::size_t>(row)].id() != id)
                continue;
            const QModelIndex index = list->model()->index(row, 0);
            list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            // Moves the current row without touching the selection just made.
            list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            return;
        }
        ADD_FAILURE() << "no row " << id;
    }
    void showProject(const std::string& project) {
        // Called for its effect: the window has to exist before the selection changes.
        window();
        model->selection().setSidebarSelection(SidebarItem::project(project));
    }
    AddSecretSheet* openAddSheet() {
        window().secretList()->addSecretButton()->click();
        AddSecretSheet* sheet = nullptr;
        // The sheet appears while events run. If none turns up before the deadline, the caller
        // gets null.
        waitFor([&] {
            sheet = window().findChild<AddSecretSheet*>();
            return sheet && sheet->isVisible();
        });
        return sheet;
    }

    std::unique_ptr<MainWindow> window_;
};

} // namespace orrindel::testing
