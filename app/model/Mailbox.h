#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace orrindel {

// Delivers calls from any thread to the thread of one object, for as long as that object lives,
// in the order they were posted. The object closes its mailbox first thing in its destructor; a
// call posted before that is dropped together with the object's other pending events.
// The calls wait in the mailbox under its own lock, so whatever the posting thread wrote before
// it posted is seen by the call (also by the thread sanitizer, which cannot see Qt's own locks).
// Made with std::make_shared; a call waiting for delivery keeps the mailbox alive.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
  public:
    explicit Mailbox(QObject* target) : target_(target) {}

    void post(std::function<void()> call);
    void close();

  private:
    void deliverOne();

    std::mutex lock_;
    QObject* target_;
    bool open_ = true;
    std::deque<std::function<void()>> waiting_;
};

} // namespace orrindel
