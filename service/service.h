#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/administration.h"
#include "service/answers.h"
#include "service/demo_suppliers.h"
#include "service/store.h"

namespace qova::service {

// The whole service behind the HTTP layer: one store, and over it the protocol's answers,
// the administration and the demo suppliers. Every member is safe to call from several
// threads.
class Service {
  public:
    // Opens (creating and seeding when new) the database file; throws `DbError` when it
    // cannot.
    explicit Service(const std::string& dbPath, Clock clock = {}, DemoIds ids = DemoIds::Fixed);

    std::string answer(Script script, const Params& params) {
        return answers_.answer(script, params);
    }
    Administration& admin() { return admin_; }
    // Whether an id (a member's, or one a member had before) or a login code belongs to
    // a member.
    bool knowsId(std::int64_t id) { return answers_.knowsId(id); }
    bool knowsLogin(std::string_view login) { return answers_.knowsLogin(login); }
    void simulate() { demo_.simulate(); }

    // The administration's operations, as the HTTP front and the tests call them.
    MemberLogin demoMember() { return admin_.demoMember(); }
    std::optional<MemberLogin> addMember(std::string_view name) { return admin_.addMember(name); }
    std::optional<std::int64_t> addReaction(std::int64_t memberId,
                                            std::optional<std::int64_t> question,
                                            std::optional<std::int64_t> supplier,
                                            std::string_view text, const Offer& offer) {
        return admin_.addReaction(memberId, question, supplier, text, offer);
    }
    bool postMessage(std::int64_t memberId, MessageKind kind, std::string_view text) {
        return admin_.postMessage(memberId, kind, text);
    }
    bool blockChat(std::int64_t memberId) { return admin_.blockChat(memberId); }
    std::optional<std::int64_t> giveNewId(std::int64_t memberId,
                                          std::optional<std::int64_t> newId) {
        return admin_.giveNewId(memberId, newId);
    }
    bool setVersion(std::string_view version) { return admin_.setVersion(version); }
    std::string dump() { return admin_.dump(); }

  private:
    Store store_;
    Answers answers_;
    Administration admin_;
    DemoSuppliers demo_;
};

}  // namespace qova::service
