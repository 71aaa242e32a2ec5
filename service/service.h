#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qova::service {

class Db;

// The four scripts of the protocol.
enum class Script { Ctra, Chka, Ctrl, Chkl };

// "ctra" and so on (the part between "qova_" and ".php"); nullopt for anything else.
std::optional<Script> scriptFromName(std::string_view name);

// Decoded query parameters, bytes as sent (Windows-1252). The same type as cpp-httplib's.
using Params = std::multimap<std::string, std::string>;

// Seconds since the epoch; replaceable so that tests control time.
using Clock = std::function<std::int64_t()>;

enum class MessageKind { Plain, Ends, Disconnects };  // plain, "QC1Q", "QC2Q"

struct MemberLogin {
    std::int64_t id = 0;
    std::string login;
};

struct Offer {
    std::string subscription, total, vat, payment, days, delivery;
};

// The whole service behind the HTTP layer: one SQLite database, answers computed from
// (script, parameters), the administrator's operations and the demo suppliers' reactions.
// Every public member is safe to call from several threads: they take turns on the one
// connection.
class Service {
  public:
    // Opens (creating and seeding when new) the database file; throws when it cannot.
    explicit Service(const std::string& dbPath, Clock clock = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The body of the answer to one request. Requests that are malformed, unknown, or that
    // name what the member does not own get an empty answer and change nothing.
    std::string answer(Script script, const Params& params);

    // Administration. Ids are the members' client identifications.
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
    // Moves the member to a new identification (the next free one when `newId` is empty).
    std::optional<std::int64_t> giveNewId(std::int64_t memberId, std::optional<std::int64_t> newId);
    bool setVersion(std::string_view version);

    // One pass of the demo suppliers: react to new questions, answer follow-up reactions
    // and chat lines that have waited for a moment.
    void simulate();

    // Every row of the store as text, in a fixed order.
    std::string dump();

  private:
    std::string answerLocked(Script script, const Params& params);
    std::string ctra(const std::string& code, const Params& params);
    std::string chka(const std::string& code, const Params& params);
    std::string ctrl(const std::string& code, const Params& params);
    std::string chkl(const std::string& code, const Params& params);

    std::string questionList(std::int64_t member);
    std::string changePoll(std::int64_t member);
    std::string conversation(std::int64_t member, const Params& params);
    std::string supplierDetails(const Params& params);
    std::string chatContact(std::int64_t member, const Params& params);
    std::string chatTranscript(std::int64_t member);
    std::string newQuestion(std::int64_t member, const Params& params);
    std::string catalogue(const Params& params);

    std::optional<std::int64_t> memberKey(std::optional<std::int64_t> clientId);
    void touch(std::int64_t member);
    std::int64_t now() const;

    std::mutex mutex_;
    std::unique_ptr<Db> db_;
    Clock clock_;
};

}  // namespace qova::service
