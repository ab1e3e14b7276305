#include "app/shell/TimerScheduler.h"

#include <QTimer>

#include <cmath>
#include <limits>

namespace orrindel {
namespace {

class TimerWake : public ScheduledWake {
  public:
    TimerWake(int milliseconds, std::function<void()> fire) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        timer_->start(milliseconds);
    }
    // The wake-up may be cancelled from inside its own firing, so the timer goes later.
    ~TimerWake() override {
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }

  private:
    QTimer* timer_;
};

} // namespace

std::unique_ptr<ScheduledWake> TimerScheduler::after(double seconds, std::function<void()> fire) {
    // Rounded up, so a wake-up never comes before it is due.
    double ms = std::ceil(seconds * 1000.0);
    if (!(ms > 0))
        ms = 0;
    ms = std::min(ms, static_cast<double>(std::numeric_limits<int>::max()));
    return std::make_unique<TimerWake>(static_cast<int>(ms), std::move(fire));
}

} // namespace orrindel
