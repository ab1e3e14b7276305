/*
 * Builds a MainWindow the first time a test asks for it, attaches the presentations and
 * confirmations, and returns that same window from then on. Because the confirmations are
 * attached, a question raised in the model appears as a message box, which a test finds with
 * dialog() and answers by the button's text. Changes reach the widgets through the event loop, so
 * the helpers settle first.
 */
#pragma once

// A main window as the application hosts it (with its presentations and confirmations) over the
// model fixture, with helpers to find and answer the dialog it shows.

#include "app/common/WindowPresentations.h"
#include "app/main/MainWindow.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/main/WindowConfirmations.h"
#include "tests/app/support/ModelFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>

namespace orrindel::testing {

class MainWindowJourney : public ModelFixture {
  protected:
    MainWindowJourney() { setupDoneBefore(); }
    // The window goes first, while the model it was built on still stands.
    ~MainWindowJourney() override { window_.reset(); }

    MainWindow& window() {
        if (!window_) {
            window_ = std::make_unique<MainWindow>(loadedModel());
            // The window is its parent and deletes it, so it isn't kept here.
            auto* presentations = new WindowPresentations(*model, false, window_.get());
            WindowConfirmations::addTo(*presentations);
            window_->resize(1040, 680);
            window_->show();
            settle();
        }
        return *window_;
    }

    // Lets the tasks that follow a change run.
    static void settle() {
        // Several rounds, since a task run in one may post another.
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }

    // The one dialog up now, or null.
    QMessageBox* dialog() {
        settle();
        QMessageBox* found = nullptr;
        for (auto* box : window().findChildren<QMessageBox*>())
            if (box->isVisible()) {
                // A closed box may still be a child, so only visible ones count, and two at once
                // is a failure.
                EXPECT_EQ(found, nullptr) << "two dialogs at once";
                found = box;
            }
        return found;
    }
    static QStringList buttonTexts(QMessageBox* box) {
        QStringList texts;
        for (auto* button : box->buttons())
            texts << button->text();
        // Button order depends on the platform's style, so the texts are sorted before comparing.
        texts.sort();
        return texts;
    }
    void answer(QMessageBox* box, const QString& text) {
        for (auto* button : box->buttons())
            if (button->text() == text) {
                button->click();
                settle();
                // Returns at once, as the click may change the buttons being looped over.
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    void selectRows(std::initializer_list<int> rows) {
        auto* list = window().secretList()->list();
        QItemSelection selection;
        for (int row : rows)
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<MainWindow> window_;
};

} // namespace orrindel::testing
