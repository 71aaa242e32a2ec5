#pragma once

#include "service/store.h"

namespace qova::service {

// The demo suppliers: they react to a member's new question, answer follow-up reactions
// and chat lines once these have waited for a moment.
class DemoSuppliers {
  public:
    DemoSuppliers(Store& store, Clock clock);

    // One pass over everything that waits for an answer.
    void simulate();

  private:
    Store& store_;
    Clock clock_;
};

}  // namespace qova::service
