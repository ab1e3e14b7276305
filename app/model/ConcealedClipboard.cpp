/*
 * Puts secret text on the clipboard and takes it off again after a delay or at quit. The
 * generation returned by each write identifies that copy, and both ways of clearing compare it
 * with the clipboard's current one first.
 */
#include "app/model/ConcealedClipboard.h"

#include <cmath>

namespace orrindel {

ConcealedClipboard::ConcealedClipboard(std::shared_ptr<Clipboard> clipboard,
                                       std::shared_ptr<Scheduler> deadlines)
    : clipboard_(std::move(clipboard)), deadlines_(std::move(deadlines)) {}

ConcealedClipboard::~ConcealedClipboard() = default;

void ConcealedClipboard::copyConcealed(const QString& text, double delay) {
    if (!clipboard_)
        return;
    const std::uint64_t copy = clipboard_->setText(text, true);
    concealedChangeCount_ = copy;
    const std::uint64_t timer = nextTimer_++;
    // Each wake answers only for its own copy. If copy 5 is followed by copy 6, the wake for 5
    // finds generation 6 and leaves both the clipboard and the recorded count alone, so the newer
    // copy keeps its full delay.
    timers_[timer] = deadlines_->after(delay, [this, copy, timer] {
        if (clipboard_->generation() == copy)
            clipboard_->clear();
        if (concealedChangeCount_ == copy)
            concealedChangeCount_.reset();
        timers_.erase(timer);
    });
}

void ConcealedClipboard::clearConcealedCopyAtQuit() {
    if (clipboard_ && concealedChangeCount_ && clipboard_->generation() == *concealedChangeCount_)
        clipboard_->clear();
    concealedChangeCount_.reset();
}

const std::string& copyConcealedHelp() {
    static const std::string help =
        "Copies the value. The clipboard clears after " +
        std::to_string(static_cast<long long>(std::lround(ConcealedClipboard::clearDelay))) +
        " seconds.";
    return help;
}

} // namespace orrindel
