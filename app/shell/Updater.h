#pragma once

#include <QObject>

namespace orrindel {

// A software updater that reads an update feed, checks what it downloads against a signing key
// and shows its own dialogs. The application holds at most one, through the UpdateController.
class Updater : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Whether a check may be started now.
    virtual bool canCheckForUpdates() const = 0;
    // Whether the updater checks by itself on a schedule.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void checkForUpdates() = 0;

  signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
};

} // namespace orrindel
