#pragma once

#include <chrono>
#include <compare>
#include <functional>

namespace orrindel {

// An instant, kept as seconds (with fraction) since 2001-01-01 00:00:00 UTC: the form in which
// dates are stored in item metadata.
struct Date {
    static constexpr double unixOffset = 978307200.0;

    double sinceReferenceDate = 0;

    static Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
    double unixSeconds() const { return sinceReferenceDate + unixOffset; }
    static Date now() {
        using namespace std::chrono;
        auto t = duration<double>(system_clock::now().time_since_epoch()).count();
        return fromUnix(t);
    }

    friend auto operator<=>(const Date&, const Date&) = default;
    friend bool operator==(const Date&, const Date&) = default;
};

// Injected wherever "now" matters, so tests can fix it.
using Clock = std::function<Date()>;

} // namespace orrindel
