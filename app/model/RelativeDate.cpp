/*
 * Turns moments into words for display. The relative form tries ever coarser units and returns at
 * the first that fits, so each check relies on the earlier ones having failed.
 */
#include "app/model/RelativeDate.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace orrindel {

namespace {
QString ago(long count, const char* unit) {
    return QStringLiteral("%1 %2%3 ago")
        .arg(count)
        .arg(QLatin1String(unit))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QDateTime toDateTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(date.unixSeconds() * 1000)));
}
} // namespace

QString relativeDate(Date date, Date now) {
    const double seconds = now.sinceReferenceDate - date.sinceReferenceDate;
    // A date later than now gives a negative difference and also reads as "now".
    if (seconds < 60)
        return QStringLiteral("now");
    const QDate day = toDateTime(date).date();
    const QDate today = toDateTime(now).date();
    // Counts calendar days in local time, not spans of 24 hours: 23:50 to 00:10 is twenty minutes
    // but already "yesterday".
    const long days = day.daysTo(today);
    if (days == 0) {
        if (seconds < 3600)
            return ago(static_cast<long>(seconds / 60), "minute");
        return ago(static_cast<long>(seconds / 3600), "hour");
    }
    if (days == 1)
        return QStringLiteral("yesterday");
    if (days < 7)
        return ago(days, "day");
    if (days < 14)
        return QStringLiteral("last week");
    // Days 14 to 30 get here, so the division gives 2 to 4 weeks.
    if (days < 31)
        return ago(days / 7, "week");
    // Compares calendar months and ignores the day: 31 January to 3 March in a common year is 31
    // days, yet reads "2 months ago".
    const int months = (today.year() - day.year()) * 12 + today.month() - day.month();
    if (months <= 1)
        return QStringLiteral("last month");
    if (months < 12)
        return ago(months, "month");
    // Whole years, rounded down: 23 months is still "last year".
    const int years = months / 12;
    if (years == 1)
        return QStringLiteral("last year");
    return ago(years, "year");
}

QString fullDate(Date date) {
    const QDateTime moment = toDateTime(date).toLocalTime();
    const QLocale locale;
    return locale.toString(moment.date(), QStringLiteral("dddd, d MMMM yyyy")) +
           QStringLiteral(" at ") + locale.toString(moment.time(), QStringLiteral("HH:mm:ss"));
}

} // namespace orrindel
