#pragma once

#include <cstdint>

namespace qova::service {

class Db;

// Fills a new database with the catalogue, the demo suppliers and two members with
// questions and reactions. Does nothing when the database already holds members.
void seedIfEmpty(Db& db, std::int64_t now);

// The demo member that the service announces at start.
inline constexpr std::int64_t kDemoMemberId = 1001;

}  // namespace qova::service
