/*
 * Turns rows and dates into the sentences and short lines a user reads or hears. dateParts does
 * the central work: it picks the wording for a row and gets the age from relative, and dateLine
 * and spokenRow join its parts with different separators, so the seen and the spoken text can't
 * drift apart. The functions keep no state, and the ones that speak of age take the present moment
 * as an argument.
 */
#include "app/main/TrashTexts.h"

#include "app/application/AppModel.h"
#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"

#include <cmath>

namespace orrindel::TrashTexts {

namespace {

// "<n> <unit>s ago", with the singular for one.
QString ago(long long count, const char* unit) {
    return QStringLiteral("%1 %2%3 ago")
        .arg(count)
        .arg(QLatin1String(unit))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString itemCount(std::size_t rows) {
    return rows == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(rows);
}

// Each count adds one sentence in the singular or plural, and a count of zero adds none. With both
// counts above zero the two sentences are joined by a space; with both zero the result is empty.
QString unreadableItems(std::size_t movable, std::size_t unreachable) {
    QStringList sentences;
    if (movable == 1)
        sentences << QStringLiteral(
            "1 keyring item can't be read as a secret: another program stored it without a valid "
            "project or name, or under a name another item already has. Move it here to keep a "
            "copy of it and remove it from the project.");
    else if (movable > 1)
        sentences << QStringLiteral("%1 keyring items can't be read as secrets: another program "
                                    "stored them without a valid project or name, or under a name "
                                    "another item already has. Move them here to keep a copy of "
                                    "each and remove them from the project.")
                         .arg(movable);
    if (unreachable == 1)
        sentences << QStringLiteral(
            "1 keyring item can't be read at all: another program stored characters in its "
            "details that the keyring can't pass on. Orrindel leaves it where it is; remove it "
            "with the program that stored it.");
    else if (unreachable > 1)
        sentences << QStringLiteral("%1 keyring items can't be read at all: another program "
                                    "stored characters in their details that the keyring can't "
                                    "pass on. Orrindel leaves them where they are; remove them "
                                    "with the program that stored them.")
                         .arg(unreachable);
    return sentences.join(QLatin1Char(' '));
}

// Compares elapsed seconds with ever larger units and rounds down within the unit found, so the
// count is at least 1 in each branch. 90 minutes are 5400 seconds, below a day, and 5400 / 3600
// rounds down to "1 hour ago". The tests must stay in ascending order, as each relies on the
// smaller units having been ruled out.
QString relative(Date date, Date now) {
    const double seconds = now.sinceReferenceDate - date.sinceReferenceDate;
    // Also catches a date later than `now`, as after the clock was set back, so no negative count
    // is ever shown.
    if (seconds < 1)
        return QStringLiteral("now");
    constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day;
    // Average Gregorian lengths: a year of 365.2425 days and a twelfth of it for the month, so the
    // months branch ends at 11.
    constexpr double month = 30.436875 * day, year = 365.2425 * day;
    auto whole = [seconds](double unit) {
        return static_cast<long long>(std::floor(seconds / unit));
    };
    if (seconds < minute)
        return ago(whole(1), "second");
    if (seconds < hour)
        return ago(whole(minute), "minute");
    if (seconds < day)
        return ago(whole(hour), "hour");
    // Days are counted as spans of 24 hours, not by the calendar: 30 hours ago is "yesterday"
    // whatever the date was then.
    if (seconds < week) {
        const long long days = whole(day);
        return days == 1 ? QStringLiteral("yesterday") : ago(days, "day");
    }
    // 30 days are still less than a month here and give 30 / 7, rounded down, "4 weeks ago".
    if (seconds < month) {
        const long long weeks = whole(week);
        return weeks == 1 ? QStringLiteral("last week") : ago(weeks, "week");
    }
    if (seconds < year) {
        const long long months = whole(month);
        return months == 1 ? QStringLiteral("last month") : ago(months, "month");
    }
    const long long years = whole(year);
    return years == 1 ? QStringLiteral("last year") : ago(years, "year");
}

QStringList dateParts(const TrashRow& row, Date now) {
    if (!row.hasReadableEntry())
        return {};
    const QString when = relative(LibraryModel::latestDeletionDate(row.entries), now);
    // The first entry speaks for the whole row: a batch there drops the project from the parts,
    // and puts "copies" in the plural where the secrets are still in place.
    const bool batch = row.entries.front().batch.has_value();
    const QString project = shownQText(row.firstReadableProject());
    if (row.stillInPlace()) {
        // The label is put in lower case because it now follows "Not": "Deleted" becomes "Not
        // deleted".
        const QString reason =
            QStringLiteral("Not ") + QString::fromStdString(row.reasonLabel()).toLower();
        if (batch)
            return {reason, QStringLiteral("copies kept ") + when};
        return {project, reason, QStringLiteral("copy kept ") + when};
    }
    if (batch)
        return {QStringLiteral("Deleted ") + when};
    return {project, QString::fromStdString(row.reasonLabel()) + QChar(' ') + when};
}

QString dateLine(const TrashRow& row, Date now) {
    return dateParts(row, now).join(QStringLiteral(" \u00b7 "));
}

// The title is put in front even when dateParts gives nothing, so a row that can't be read still
// has something to say.
QString spokenRow(const TrashRow& row, Date now) {
    QStringList parts = dateParts(row, now);
    parts.prepend(QString::fromStdString(row.title()));
    return parts.join(QStringLiteral(", "));
}

// Looks at the first entry without a check, so the row must have at least one.
QString inPlaceNote(const TrashRow& row) {
    const QString project = shownQText(row.firstReadableProject());
    if (row.entries.front().batch)
        return QStringLiteral("These secrets are still in %1 with these values. Restore only "
                              "removes the copies.")
            .arg(project);
    return QStringLiteral("%1 is still in %2 with this value. Restore only removes the copy.")
        .arg(shownQText(row.entries.front().name), project);
}

QString deleteNowTitle(const QString& what) {
    return QStringLiteral("Delete %1 now?").arg(what);
}

} // namespace orrindel::TrashTexts
