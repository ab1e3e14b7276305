#include "app/shell/BundleInfo.h"

namespace orrindel {

namespace {

void putWhenSet(QVariantMap& info, const char* key, const char* value) {
    if (value[0] != '\0')
        info.insert(QString::fromLatin1(key), QString::fromUtf8(value));
}

} // namespace

QVariantMap bundleInfo() {
    QVariantMap info;
    putWhenSet(info, bundleKey::shortVersion, ORRINDEL_SHORT_VERSION);
    putWhenSet(info, bundleKey::buildNumber, ORRINDEL_BUILD_NUMBER);
    putWhenSet(info, bundleKey::updateFeed, ORRINDEL_UPDATE_FEED);
    putWhenSet(info, bundleKey::updatePublicKey, ORRINDEL_UPDATE_PUBLIC_KEY);
    return info;
}

QString bundleShortVersion() {
    QVariant value = bundleInfo().value(QString::fromLatin1(bundleKey::shortVersion));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace orrindel
