#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "service/store.h"

namespace qova::service {

// The four scripts of the protocol.
enum class Script { Ctra, Chka, Ctrl, Chkl };

// "ctra" and so on (the part between "qova_" and ".php"); nullopt for anything else.
std::optional<Script> scriptFromName(std::string_view name);

// Decoded query parameters, bytes as sent (Windows-1252). The same type as cpp-httplib's.
using Params = std::multimap<std::string, std::string>;

// The protocol's answers, computed from (script, parameters) over the store. Requests that
// only read run side by side; those that may write take turns, each in one transaction.
class Answers {
  public:
    Answers(Store& store, Clock clock);

    // The body of the answer to one request. Requests that are malformed, unknown, or that
    // name what the member does not own get an empty answer and change nothing.
    std::string answer(Script script, const Params& params);

    bool knowsId(std::int64_t id);
    bool knowsLogin(std::string_view login);

  private:
    std::string dispatch(Db& db, Script script, const std::string& code, const Params& params);
    std::string ctra(Db& db, const std::string& code, const Params& params);
    std::string chka(Db& db, const std::string& code, const Params& params);
    std::string ctrl(Db& db, const std::string& code, const Params& params);
    std::string chkl(Db& db, const std::string& code, const Params& params);

    std::string questionList(Db& db, std::int64_t member);
    std::string buildQuestionList(Db& db, std::int64_t member, std::size_t expected);
    std::string changePoll(Db& db, std::int64_t member);
    std::string conversation(Db& db, std::int64_t member, const Params& params);
    std::string supplierDetails(Db& db, const Params& params);
    std::string chatContact(Db& db, std::int64_t member, const Params& params);
    std::string chatTranscript(Db& db, std::int64_t member);
    std::string newQuestion(Db& db, std::int64_t member, const Params& params);
    std::string catalogue(Db& db, const Params& params);

    std::int64_t now() const { return timeNow(clock_); }

    Store& store_;
    Clock clock_;

    // The question list last built for each member, with the change token it was built at.
    struct KeptList {
        std::int64_t seq = 0;
        std::int64_t clientId = 0;
        std::string body;
        std::uint64_t used = 0;
    };
    std::mutex listsMutex_;
    std::unordered_map<std::int64_t, KeptList> lists_;
    std::size_t listBytes_ = 0;
    std::uint64_t uses_ = 0;
};

}  // namespace qova::service
