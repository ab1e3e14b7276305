#pragma once

#include <QString>
#include <QVariantMap>

namespace orrindel {

// What the build says about the application; keys for values the build did not set are absent.
namespace buildKey {
inline constexpr const char* shortVersion = "shortVersion";
inline constexpr const char* buildNumber = "buildNumber";
inline constexpr const char* updateFeed = "updateFeed";
inline constexpr const char* updatePublicKey = "updatePublicKey";
} // namespace buildKey

QVariantMap buildInfo();

// The application's version for people ("1.2"); empty when the build set none.
QString displayVersion();

} // namespace orrindel
