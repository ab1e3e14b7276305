#include "app/shell/BootTimeScheduler.h"

#include "app/shell/TimerScheduler.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace orrindel {
namespace {

// A one-shot timerfd watched by the event loop.
class BootTimerWake : public ScheduledWake {
  public:
    BootTimerWake(int fd, std::function<void()> fire)
        : fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read)) {
        QObject::connect(notifier_, &QSocketNotifier::activated, [this, fire = std::move(fire)] {
            std::uint64_t expirations = 0;
            if (::read(fd_, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
                return;
            notifier_->setEnabled(false);
            fire();
        });
    }
    // The wake-up may be cancelled from inside its own firing, so the notifier goes later; a
    // disabled notifier no longer watches the descriptor, which can then be closed.
    ~BootTimerWake() override {
        notifier_->setEnabled(false);
        QObject::disconnect(notifier_, nullptr, nullptr, nullptr);
        notifier_->deleteLater();
        ::close(fd_);
    }

  private:
    int fd_;
    QSocketNotifier* notifier_;
};

} // namespace

std::unique_ptr<ScheduledWake> BootTimeScheduler::after(double seconds,
                                                        std::function<void()> fire) {
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return TimerScheduler().after(seconds, std::move(fire));
    // Rounded up, so a wake-up never comes before it is due; a zero value would disarm.
    constexpr double kCentury = 100.0 * 365 * 24 * 3600 * 1e9;
    const double rounded = std::ceil(seconds * 1e9);
    const auto nanoseconds =
        static_cast<std::int64_t>(rounded >= 1 ? std::min(rounded, kCentury) : 1.0);
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    if (::timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        ::close(fd);
        return TimerScheduler().after(seconds, std::move(fire));
    }
    return std::make_unique<BootTimerWake>(fd, std::move(fire));
}

} // namespace orrindel
