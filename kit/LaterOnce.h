#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace orrindel::kit {

// An action that runs on the next turn of the event loop, once however often it was asked for
// until then: a view that several notifications of one change ask to refresh refreshes once,
// after the change is complete. Nothing runs once the context object or this is gone.
class LaterOnce {
  public:
    LaterOnce(QObject* context, std::function<void()> action);
    ~LaterOnce();
    LaterOnce(const LaterOnce&) = delete;
    LaterOnce& operator=(const LaterOnce&) = delete;

    void request();

  private:
    struct State {
        std::function<void()> action;
        bool pending = false;
        bool gone = false;
    };
    QObject* context_;
    // Shared with a pending request, which may outlive this.
    std::shared_ptr<State> state_;
};

} // namespace orrindel::kit
