/*
 * Turns sizes, dates and states into the editor's display strings, with number and month formats
 * taken from the user's locale where QLocale is used.
 */
#include "app/editor/DetailTexts.h"

#include "app/editor/ValueFile.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace orrindel::DetailTexts {

QString hiddenValue() {
    return QString(12, QChar(0x2022));
}

QString byteCount(std::int64_t bytes) {
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    const double value = static_cast<double>(bytes);
    // Kilobytes are rounded to whole numbers, megabytes keep one decimal and gigabytes two: 12,345
    // bytes give "12 KB", 1,500,000 give "1.5 MB".
    if (bytes < 1'000'000)
        return QStringLiteral("%1 KB").arg(std::llround(value / 1e3));
    if (bytes < 1'000'000'000)
        return QStringLiteral("%1 MB").arg(QLocale().toString(value / 1e6, 'f', 1));
    return QStringLiteral("%1 GB").arg(QLocale().toString(value / 1e9, 'f', 2));
}

QString day(Date date) {
    // Seconds become whole milliseconds, then local time, so the same moment can show as different
    // days in different time zones.
    const auto when = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(date.unixSeconds() * 1000)));
    return QLocale().toString(when.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

QString filesUpTo() {
    return QStringLiteral("Files up to %1 KB can be stored.").arg(ValueFile::maximumBytes / 1000);
}

QString newValueCaption(bool empty) {
    return empty ? QStringLiteral("Done keeps the current value while this is empty.")
                 : QStringLiteral("Done replaces the current value. Cancel keeps it.");
}

} // namespace orrindel::DetailTexts
