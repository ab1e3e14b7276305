#pragma once

#include "app/model/AppAlert.h"

#include <optional>
#include <utility>

namespace orrindel {

// How an operation that the user started ended: done, or stopped with the alert it put up to say
// why. A refusal while another alert is up puts up no second one, so a stopped operation may
// carry none.
struct OperationOutcome {
    bool done = false;
    std::optional<AppAlert> alert;

    static OperationOutcome success() { return {true, std::nullopt}; }
    static OperationOutcome stopped(std::optional<AppAlert> alert) {
        return {false, std::move(alert)};
    }

    friend bool operator==(const OperationOutcome&, const OperationOutcome&) = default;
};

} // namespace orrindel
