#pragma once

#include <QString>
#include <QVariantMap>

namespace orrindel {

// What the build says about the application, the way a bundle's information list does: keys
// for values the build did not set are absent.
namespace bundleKey {
inline constexpr const char* shortVersion = "shortVersion";
inline constexpr const char* buildNumber = "buildNumber";
inline constexpr const char* updateFeed = "updateFeed";
inline constexpr const char* updatePublicKey = "updatePublicKey";
} // namespace bundleKey

QVariantMap bundleInfo();

// The application's version for people ("1.2"); empty when the build set none.
QString bundleShortVersion();

} // namespace orrindel
