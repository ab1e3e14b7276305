#pragma once

// The kit's tests drive their timers with the model's hand-driven scheduler.
#include "tests/app/support/FakeServices.h"

namespace orrindel::testing {

using ManualScheduler = fakes::ManualScheduler;

} // namespace orrindel::testing
