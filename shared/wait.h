#pragma once

#include <chrono>
#include <functional>

namespace qova {

// Lets events run (timers of other windows included) while `busy` returns true, or until
// `limit` has passed. The one place where a program waits inside an event handler.
void waitWhile(const std::function<bool()>& busy,
               std::chrono::milliseconds limit = std::chrono::seconds(120));

}  // namespace qova
