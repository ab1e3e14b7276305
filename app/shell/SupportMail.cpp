/*
 * Builds the support mail link and the texts around it. The address is fixed at build time through
 * a macro, and the link and the failure text both use it.
 */
#include "app/shell/SupportMail.h"

#include <QSysInfo>

namespace orrindel {

QUrl supportMailURL(const QString& version, const QString& system) {
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(QStringLiteral(ORRINDEL_SUPPORT_EMAIL));
    // Every value is percent-encoded in full, so '&', '=', '#' and '+' in it stay text.
    auto item = [](const char* key, const QString& value) {
        // For example, "a&b" becomes "a%26b", and the body's two leading line breaks become
        // "%0A%0A".
        return QString::fromLatin1(key) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QString body = QStringLiteral("\n\nOrrindel ") + version + QStringLiteral(", ") + system;
    // The query is already encoded here, so strict mode is used rather than the tolerant one,
    // which repairs what it takes for mistakes.
    link.setQuery(item("subject", QStringLiteral("Orrindel")) + QLatin1Char('&') +
                      item("body", body),
                  QUrl::StrictMode);
    return link;
}

QString noMailAppText() {
    return QStringLiteral("Orrindel couldn't open a mail app to write to %1.")
        .arg(QStringLiteral(ORRINDEL_SUPPORT_EMAIL));
}

QString systemVersionText() {
    return QSysInfo::prettyProductName();
}

} // namespace orrindel
