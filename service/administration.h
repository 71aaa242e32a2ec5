#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/store.h"

namespace qova::service {

enum class MessageKind { Plain, Ends, Disconnects };  // plain, "QC1Q", "QC2Q"

struct MemberLogin {
    std::int64_t id = 0;
    std::string login;
};

struct Offer {
    std::string subscription, total, vat, payment, days, delivery;
};

// The administrator's operations on the store. Ids are the members' client
// identifications; each operation changes the store whole or not at all.
class Administration {
  public:
    Administration(Store& store, Clock clock);

    MemberLogin demoMember();
    std::optional<MemberLogin> addMember(std::string_view name);
    // A supplier reaction to the member's question (their newest when `question` is
    // empty) from `supplier` (the question's category supplier when empty). Returns the
    // reaction id.
    std::optional<std::int64_t> addReaction(std::int64_t memberId,
                                            std::optional<std::int64_t> question,
                                            std::optional<std::int64_t> supplier,
                                            std::string_view text, const Offer& offer);
    bool postMessage(std::int64_t memberId, MessageKind kind, std::string_view text);
    bool blockChat(std::int64_t memberId);
    // Moves the member to a new identification (a free one when `newId` is empty).
    std::optional<std::int64_t> giveNewId(std::int64_t memberId, std::optional<std::int64_t> newId);
    bool setVersion(std::string_view version);

    // Every row of the store as text, in a fixed order.
    std::string dump();

  private:
    Store& store_;
    Clock clock_;
};

}  // namespace qova::service
