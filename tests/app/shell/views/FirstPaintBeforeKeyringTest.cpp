// The main window paints before the keyring has answered the backup key's read, which the
// application starts ahead; the backup controller takes the key when it comes, and nothing
// meanwhile says more of backups than is known.

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/main/BackupWarningBar.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/backup/BackupKeyRecord.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/app/shell/views/AppHarness.h"
#include "tests/app/support/HeldKeyRead.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// Notes the first paint of a widget of the window named `window`, and what was true then.
class PaintWatch : public QObject {
  public:
    PaintWatch(QString window, std::function<void()> atPaint)
        : window_(std::move(window)), atPaint_(std::move(atPaint)) {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool painted() const { return painted_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted_ && event->type() == QEvent::Paint && widget &&
            widget->window()->objectName() == window_) {
            painted_ = true;
            atPaint_();
        }
        return false;
    }

  private:
    QString window_;
    std::function<void()> atPaint_;
    bool painted_ = false;
};

TEST(FirstPaintBeforeKeyring, TheMainWindowPaintsWhileTheKeyReadIsHeldAndTheKeyComesAfter) {
    HeldKeyRead held;
    // Onboarded, so the main window opens, with the Get Started list once the key is known.
    AppHarness h(true, {.backupKeyItem = held.read()});
    const BackupKeyRecord record{.publicKey = Bytes(32, 1),
                                 .fingerprint = Bytes(8, 2),
                                 .salt = Bytes(16, 3),
                                 .rounds = 600'000};
    held.answerWith(record.item(*h.store));
    BackupController& backups = h.app->backups();

    struct AtPaint {
        bool keyAnswered = true;
        BackupKeyState state = BackupKeyState::absent;
        bool checklistShown = true;
    } atPaint;
    PaintWatch watch(QStringLiteral("main"), [&] {
        atPaint.keyAnswered = held.answered();
        atPaint.state = backups.keyState();
        atPaint.checklistShown = h.app->model().onboardingArea().showsGetStartedChecklist();
    });
    h.app->start();
    ASSERT_TRUE(spinUntil([&] { return watch.painted(); }));
    EXPECT_FALSE(atPaint.keyAnswered)
        << "the window painted only after the keyring answered the backup key's read"
        << (held.answeredByDeadline() ? " (let go by its deadline)" : "");
    EXPECT_EQ(atPaint.state, BackupKeyState::reading);
    EXPECT_FALSE(atPaint.checklistShown) << "the list's backups step isn't known yet";

    // The launch work runs on meanwhile; nothing tells of backups before the key is known.
    ASSERT_TRUE(spinUntil([&] { return h.app->launchWorkFinished(); }));
    QWidget* main = h.app->windows().window("main");
    ASSERT_TRUE(main);
    auto* warning = main->findChild<BackupWarningBar*>();
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(backups.keyState(), BackupKeyState::reading);
    EXPECT_FALSE(h.app->model().onboardingArea().showsGetStartedChecklist());

    held.release();
    ASSERT_TRUE(spinUntil([&] { return backups.isOn(); }))
        << "the key never reached the controller";
    EXPECT_FALSE(held.answeredByDeadline());
    EXPECT_EQ(backups.keyState(), BackupKeyState::unconfirmed);
    EXPECT_EQ(backups.keyFingerprint(), record.fingerprint);
    EXPECT_TRUE(h.app->model().onboardingArea().showsGetStartedChecklist());
}

} // namespace
} // namespace orrindel::testing
