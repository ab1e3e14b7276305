// A keyring that can't be read when the application starts (locked, or a database not yet open)
// and opens later: the backup key, read at the start from the same store, is read again with it,
// so that Get Started and the Backups tab tell the same state of backups.

#include "app/backups/views/BackupSettingsView.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/views/GetStartedSection.h"
#include "app/shell/Activation.h"
#include "core/store/StoreError.h"
#include "tests/app/backups/BackupModelFixture.h"

#include <QLabel>

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class BackupStateOnceTheStoreAnswers : public BackupModelFixture {
  protected:
    // The Backups tab's state, by the form it shows.
    QString settingsSays() const {
        if (tab_->readingForm()->isVisible())
            return QStringLiteral("checking");
        if (tab_->onForm()->isVisible())
            return QStringLiteral("on");
        return tab_->offForm()->isVisible() ? QStringLiteral("Backups are off") : QString();
    }
    // The backups row of Get Started; empty while the step is done.
    QString getStartedSays() const {
        for (const auto& row : section_->rows())
            if (row.step == OnboardingStep::backups)
                return row.title->text();
        return {};
    }
    void showBoth() {
        tab_ = std::make_unique<BackupSettingsView>(*model, *controller);
        tab_->resize(600, 700);
        tab_->show();
        section_ = std::make_unique<GetStartedSection>(*model, [] {});
        section_->resize(600, 400);
        section_->show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void TearDown() override {
        tab_.reset();
        section_.reset();
    }

    std::unique_ptr<BackupSettingsView> tab_;
    std::unique_ptr<GetStartedSection> section_;
};

TEST_F(BackupStateOnceTheStoreAnswers, GetStartedAndTheBackupsTabTellTheSameState) {
    struct Case {
        const char* what;
        bool turnedOnBefore;
        QString settings;
        QString getStarted;
    };
    const Case cases[] = {
        {"backups never turned on", false, QStringLiteral("Backups are off"),
         QStringLiteral("Turn On Backups")},
        {"backups turned on on this computer before", true, QStringLiteral("on"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        controller.reset();
        model.reset();
        settings->settings().clear();
        memory = std::make_shared<InMemoryStore>();
        store = std::make_shared<testsupport::FaultyStore>(memory);
        // Setup was skipped, so Get Started lists what is left to do.
        settings->setText("onboardingState", "skipped");
        addSecret("web", "API_KEY");
        if (c.turnedOnBefore) {
            modelWithBackups();
            turnOn();
            controller.reset();
            model.reset();
        }

        const auto locked =
            std::make_exception_ptr(StoreError::unavailable("the keyring is locked"));
        store->fail(StoreOp::listProjects, locked);
        store->fail(StoreOp::rawItem, locked);
        modelWithBackups();
        ASSERT_EQ(model->library().lastLoadResult(), LoadResult::failed);
        ASSERT_FALSE(controller->keyKnown());

        // The keyring opens, and tells so.
        store->clearFaults();
        keyringMayHaveChanged(*model);
        ASSERT_EQ(model->library().lastLoadResult(), LoadResult::complete);
        showBoth();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                settle();
                return controller->keyKnown() && settingsSays() == c.settings &&
                       getStartedSays() == c.getStarted;
            },
            120'000))
            << "the Backups tab says \"" << settingsSays().toStdString()
            << "\", Get Started says \"" << getStartedSays().toStdString() << "\"";
        EXPECT_EQ(controller->isOn(), c.turnedOnBefore);
    }
}

} // namespace
} // namespace orrindel::testing
