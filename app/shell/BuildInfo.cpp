/*
 * Collects the build's compile-time strings into a map, leaving out empty ones, and reads the
 * display version back from it.
 */
#include "app/shell/BuildInfo.h"

namespace orrindel {

namespace {

void putWhenSet(QVariantMap& info, const char* key, const char* value) {
    if (value[0] != '\0')
        info.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

} // namespace

QVariantMap buildInfo() {
    QVariantMap info;
    putWhenSet(info, buildKey::shortVersion, ORRINDEL_SHORT_VERSION);
    putWhenSet(info, buildKey::buildNumber, ORRINDEL_BUILD_NUMBER);
    putWhenSet(info, buildKey::updateFeed, ORRINDEL_UPDATE_FEED);
    putWhenSet(info, buildKey::updatePublicKey, ORRINDEL_UPDATE_PUBLIC_KEY);
    return info;
}

QString displayVersion() {
    QVariant value = buildInfo().value(QString::fromLatin1(buildKey::shortVersion));
    // A missing key yields an invalid QVariant, whose type is not QString, so the result is an
    // empty string.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace orrindel
