/*
 * Builds the store first, because the three parts declared after it need it.
 */
#include "service/service.h"

namespace qova::service {

Service::Service(const std::string& dbPath, Clock clock, DemoIds ids)
    : store_(dbPath, timeNow(clock), ids),
      answers_(store_, clock),
      admin_(store_, clock),
      demo_(store_, clock) {}

}  // namespace qova::service
