#pragma once

#include <chrono>
#include <functional>

namespace qova {

// Lets events run (timers of other windows included) while `busy` returns true, or until
// `limit` has passed. The one place where a program waits inside an event handler. It
// sleeps until an event arrives; a condition that changes without one (another thread's
// work) is seen at the latest after kWaitRecheck, or at once after wakeWaiter().
void waitWhile(const std::function<bool()>& busy,
               std::chrono::milliseconds limit = std::chrono::seconds(120));

inline constexpr std::chrono::milliseconds kWaitRecheck{50};

// From any thread: makes a waitWhile on the user-interface thread look at its condition.
void wakeWaiter();

}  // namespace qova
