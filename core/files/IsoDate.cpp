/*
 * Converts dates to and from one fixed UTC text form with whole seconds. Writing rounds down to
 * the second; reading checks the layout first, then the digits, then the ranges, and finally
 * whether the day exists in the calendar.
 */
#include "core/files/IsoDate.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace orrindel::isodate {

Date wholeSeconds(Date date) {
    return Date::fromUnix(std::floor(date.unixSeconds()));
}

std::string format(Date date) {
    // The floor matters before 1970: a plain cast would turn -0.5 into 0, while the floor gives
    // -1, which is 1969-12-31T23:59:59Z.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

namespace {
// Does no bounds check of its own; the caller must have checked the length of the text first.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}
} // namespace

std::optional<Date> parse(std::string_view text) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
        *second > 60)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    const std::time_t t = ::timegm(&tm);
    std::tm back{};
    ::gmtime_r(&t, &back);
    // timegm carries an impossible day over instead of failing: 2025-02-30 becomes 2 March, and
    // the comparison with the parsed day and month rejects it.
    if (back.tm_mday != *day || back.tm_mon != *month - 1)
        return std::nullopt;
    return Date::fromUnix(static_cast<double>(t));
}

} // namespace orrindel::isodate
