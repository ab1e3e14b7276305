#pragma once

#include <QObject>

#include <functional>
#include <mutex>

namespace orrindel {

// Delivers calls from any thread to the thread of one object, for as long as that object lives.
// The object closes its mailbox first thing in its destructor; a call posted before that is
// dropped by Qt together with the object's other pending events.
class Mailbox {
  public:
    explicit Mailbox(QObject* target) : target_(target) {}

    void post(std::function<void()> call);
    void close();

  private:
    std::mutex lock_;
    QObject* target_;
    bool open_ = true;
};

} // namespace orrindel
