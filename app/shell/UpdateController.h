#pragma once

#include "app/shell/Updater.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace orrindel {

// Decides once, at start, whether the application offers updates, and when it does owns the
// updater for the whole run and mirrors what the menu and the settings show of it. Off in the
// test namespace and whenever the build configured no valid feed and key. Main thread only.
class UpdateController : public QObject {
    Q_OBJECT

  public:
    // Makes and starts the updater for a feed and key that passed the rule below.
    using MakeUpdater =
        std::function<std::unique_ptr<Updater>(const QString& feed, const QString& publicKey)>;

    // The application's controller from the build's feed and key. No updater framework ships
    // for Linux (distributions update the package), so a build that configures a feed passes
    // the updater that serves it as `make`; none leaves updates off.
    static std::unique_ptr<UpdateController> make(bool isTestNamespace, MakeUpdater make = {});

    UpdateController(const std::optional<QString>& feed, const std::optional<QString>& publicKey,
                     bool isTestNamespace, const MakeUpdater& make);
    ~UpdateController() override;

    // On outside the test namespace, for an https feed and a base64 key of exactly 32 bytes.
    static bool updatesEnabled(const std::optional<QString>& feed,
                               const std::optional<QString>& publicKey, bool isTestNamespace);
    // "Version <short version> (<build number>)", "?" for each value missing or not text.
    static QString versionText(const QVariantMap& info);

    bool hasUpdater() const { return updater_ != nullptr; }
    bool canCheck() const { return canCheck_; }
    bool automaticallyChecks() const { return automaticallyChecks_; }

    // Nothing while updates are off.
    void checkForUpdates();
    void setAutomaticallyChecks(bool on);

  signals:
    void canCheckChanged(bool value);
    void automaticallyChecksChanged(bool value);

  private:
    void observe();

    std::unique_ptr<Updater> updater_;
    bool canCheck_ = false;
    bool automaticallyChecks_ = false;
};

} // namespace orrindel
