#pragma once

#include "app/model/Announcer.h"

#include <QAccessible>
#include <QObject>

#include <memory>

namespace orrindel {

// Announcements as this desktop's screen readers take them: a notification named with the
// announced text appears to assistive technologies (the bus's "showing" event, which a screen
// reader speaks for a notification) and is withdrawn on the next turn of the event loop. It
// belongs to the window the user works in, but nothing on screen stands for it, so it is no part
// of that window's tree. Main thread only; needs the application object.
class AccessibleAnnouncer : public Announcer {
  public:
    AccessibleAnnouncer();
    ~AccessibleAnnouncer() override;
    AccessibleAnnouncer(const AccessibleAnnouncer&) = delete;
    AccessibleAnnouncer& operator=(const AccessibleAnnouncer&) = delete;

    void announce(const std::string& text) override;

  private:
    class Notice;

    void withdraw();

    // The object the notice's accessible interface speaks for; ends its delayed withdrawal too.
    std::unique_ptr<QObject> anchor_;
    // Owned by the accessibility cache, which deletes it when this announcer ends.
    Notice* notice_;
    QAccessible::Id id_;
    bool withdrawalPending_ = false;
};

} // namespace orrindel
