#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qova {

struct ClientState;

enum class Script { Ctra, Chka, Ctrl, Chkl };

// "/qova_ctra.php" and so on.
std::string_view scriptPath(Script script);

// Every byte other than ASCII letters, digits and "-._~" becomes "%" and two hex digits,
// so that typed text reaches the service unchanged and cannot add parameters.
std::string percentEncode(std::string_view value);

// A list value: each item as "<" item ">".
std::string listValue(const std::vector<std::string>& items);

// One request of the protocol. `query` is what goes into RequestQuery ("?CD=.." and the
// parameters); `urlOnly` is appended to the URL but not to RequestQuery.
struct Request {
    std::optional<std::string> label;  // requests without one keep the previous label
    Script script = Script::Ctra;
    std::string query;
    std::string urlOnly;
};

struct Param {
    std::string_view name;
    std::string_view value;
};

// "?CD=" code, then "&" name "=" encoded value for each parameter, in order.
std::string buildQuery(std::string_view code, std::initializer_list<Param> params);

// "http://" host script query urlOnly.
std::string requestUrl(std::string_view host, const Request& request);

// Sets CurrentAction (when the request has a label), RequestQuery and RequestUrl.
void prepare(ClientState& state, const Request& request);

// The index of requests, one builder each. `id` is the identification text (item 30).
namespace requests {

// "/qova_ctra.php"
Request connectionTest();                                                           // 01
Request identificationCheck(std::string_view id);                                   // 02
Request offerContact(std::string_view id, const std::vector<std::string>& fields);  // 03
Request accountData(std::string_view id);                                           // 04
Request accountUpload(std::string_view id, const std::vector<std::string>& items);  // 09
Request acknowledgeMessage(std::string_view id);                                    // 11
Request login(std::string_view code);                                               // 13
Request places(std::string_view categoryCode);                                      // 14

// "/qova_chka.php"
Request questions(std::string_view id);   // 02
Request changePoll(std::string_view id);  // 03
Request conversation(std::string_view id, std::string_view questionNumber,
                     std::string_view reactionId);                                          // 04
Request followUp(std::string_view id, std::string_view reactionId, std::string_view text);  // 05
Request deleteQuestion(std::string_view id, std::string_view questionNumber);               // 07
Request newQuestion(std::string_view id, std::string_view question, std::string_view details,
                    std::string_view category, std::string_view subcategory);           // 08
Request acceptOffer(std::string_view id, std::string_view reactionId);                  // 09
Request deleteOffer(std::string_view id, std::string_view reactionId);                  // 10
Request deleteAllQuestions(std::string_view id);                                        // 11
Request supplierDetails(std::string_view questionNumber, std::string_view reactionId);  // 12
Request chatContact(std::string_view id, std::string_view email);                       // 13
Request chatLine(std::string_view id, std::string_view text);                           // 14
Request chatTranscript(std::string_view id);                                            // 15
Request chatKeepAlive(std::string_view id);                                             // 16

// "/qova_ctrl.php"
Request subcategories(std::string_view firstCodeCharacter, int language);  // 05
Request categories(int language);                                          // 05

}  // namespace requests

// The removal of old items builds its URL directly and leaves RequestQuery alone.
inline constexpr const char* kDeleteOldLabel = " DELETE OLD ";
std::string deleteOldUrl(std::string_view host, std::string_view id);

}  // namespace qova
