#pragma once

#include "app/model/Clipboard.h"
#include "app/model/Scheduler.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orrindel {

// Secret values go to the clipboard through here: marked as concealed for clipboard tools and
// removed again after a delay and at quit, but only while the clipboard still holds that very
// copy. Anything copied afterwards, by any program, is never touched. Main thread only.
class ConcealedClipboard {
  public:
    // Every caller clears after this many seconds.
    static constexpr double clearDelay = 60;

    // `deadlines` wakes on the boot-time clock, so a copy is cleared on waking from a sleep
    // that outlasted the delay. Without a clipboard nothing is copied.
    ConcealedClipboard(std::shared_ptr<Clipboard> clipboard, std::shared_ptr<Scheduler> deadlines);
    ~ConcealedClipboard();
    ConcealedClipboard(const ConcealedClipboard&) = delete;
    ConcealedClipboard& operator=(const ConcealedClipboard&) = delete;

    void copyConcealed(const QString& text, double delay);
    // Called once when the application quits.
    void clearConcealedCopyAtQuit();

    // The clipboard's generation right after the latest concealed copy; empty when none is
    // outstanding.
    const std::optional<std::uint64_t>& concealedChangeCount() const {
        return concealedChangeCount_;
    }

  private:
    std::shared_ptr<Clipboard> clipboard_;
    std::shared_ptr<Scheduler> deadlines_;
    std::optional<std::uint64_t> concealedChangeCount_;
    // Each copy keeps its own timer until it has run; timers are never cancelled.
    std::map<std::uint64_t, std::unique_ptr<ScheduledWake>> timers_;
    std::uint64_t nextTimer_ = 0;
};

// The help text of copy buttons: "Copies the value. The clipboard clears after 60 seconds."
const std::string& copyConcealedHelp();

} // namespace orrindel
