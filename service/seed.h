#pragma once

#include <cstdint>

namespace qova::service {

class Db;

// The demo members' ids: fixed (1001 and 1002) for a demonstration and for tests, random
// like any member's otherwise, so that a served store holds no id known in advance.
enum class DemoIds { Fixed, Random };

// Fills a new database with the catalogue, the demo suppliers and two members with
// questions and reactions. Does nothing when the database already holds members.
void seedIfEmpty(Db& db, std::int64_t now, DemoIds ids = DemoIds::Fixed);

// The demo member that the service announces at start, when its ids are fixed.
inline constexpr std::int64_t kDemoMemberId = 1001;

}  // namespace qova::service
