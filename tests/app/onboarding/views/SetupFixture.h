#pragma once

// The setup window's pages over a model in a temporary home folder, with helpers to read the
// page on screen and press its buttons the way a user would.

#include "app/onboarding/views/OnboardingFooter.h"
#include "app/onboarding/views/OnboardingPageLayout.h"
#include "app/onboarding/views/OnboardingView.h"
#include "app/shell/views/SetupWindow.h"
#include "tests/app/filechanges/FileChangesFixture.h"
#include "tests/app/support/PresentedSheets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace orrindel::testing {

class SetupFixture : public FileChangesFixture {
  protected:
    SetupFixture() {
        loginShell = [] { return std::optional<std::string>("/bin/bash"); };
    }
    ~SetupFixture() override { window_.reset(); }

    // Opens the setup window over the current model.
    void openWindow(std::function<void(QWidget*)> restore = {}) {
        window_.reset();
        window_ =
            std::make_unique<SetupWindow>(*model, SetupWindow::Part(), [=, this](QWidget* parent) {
                return new OnboardingView(OnboardingContext{.model = *model,
                                                            .settings = *settings,
                                                            .restoreBackup = restore},
                                          parent);
            });
        presentSheets(*model, window_.get(), true);
        window_->show();
        settle();
    }

    OnboardingView& view() const { return *static_cast<OnboardingView*>(window_->onboarding()); }
    OnboardingPageLayout& page() const { return *view().page(); }
    template <class Page> Page* pageAs() const { return qobject_cast<Page*>(view().page()); }

    QString title() const { return page().titleLabel()->text(); }
    // "Step n of m", or empty while the label is not shown.
    QString step() const {
        return page().stepLabel()->isVisibleTo(window_.get()) ? page().stepLabel()->text()
                                                              : QString();
    }
    QPushButton* primary() const { return page().footer()->primaryButton(); }
    QString primaryText() const {
        return primary()->isVisibleTo(window_.get()) ? primary()->text() : QString();
    }
    void clickPrimary() {
        ASSERT_TRUE(primary()->isVisibleTo(window_.get()));
        ASSERT_TRUE(primary()->isEnabled()) << primary()->text().toStdString();
        QTest::mouseClick(primary(), Qt::LeftButton);
        settle();
    }
    // Lets the pages redraw after a change of the model.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Confirms every file change waiting for review, as the review sheet's confirm button does.
    void confirmFileChanges() {
        while (!model->fileChangesArea().pendingFileEdits().empty())
            model->fileChangesArea().confirmPendingFileEdit();
        model->fileChangesArea().showFileEditSummary();
        model->setAlert(std::nullopt);
        settle();
    }

    std::unique_ptr<SetupWindow> window_;
};

} // namespace orrindel::testing
