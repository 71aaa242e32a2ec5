/*
 * Turns each call to the service into a URL. The builders in the requests namespace pair a script
 * with a CD code and encoded parameters and return a Request without touching any state. prepare
 * then writes the label, query and finished URL into state.request, where Fetcher::geturl picks up
 * the URL, so it has to run before geturl. Codes repeat across scripts, 04 under both Ctra and
 * Chka for example, so a code identifies a request only together with its script.
 */
#include "client/net/requests.h"

#include "client/net/client_state.h"

namespace qova {

std::string_view scriptPath(Script script) {
    switch (script) {
        case Script::Ctra:
            return "/qova_ctra.php";
        case Script::Chka:
            return "/qova_chka.php";
        case Script::Ctrl:
            return "/qova_ctrl.php";
        case Script::Chkl:
            return "/qova_chkl.php";
    }
    // Reached only with a value that is no enumerator; the URL would then go from the host
    // straight to the query.
    return {};
}

std::string percentEncode(std::string_view value) {
    // Upper-case digits, indexed by half a byte at a time.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, in which every byte grows to three, so the loop does not
    // reallocate.
    out.reserve(value.size() * 3);
    for (char ch : value) {
        // A plain char may be signed; without the cast a byte from 0x80 up could be negative and
        // index outside kHex.
        const auto b = static_cast<unsigned char>(ch);
        // Explicit ranges instead of isalnum keep the result independent of the locale.
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                           (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~';
        if (plain) {
            out.push_back(ch);
        } else {
            // The high half comes first: byte 0xE9 gives 14 and 9, so "%E9", and a blank (0x20)
            // gives "%20".
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string listValue(const std::vector<std::string>& items) {
    std::string out;
    // Items {"a", "b"} give "<a><b>", an empty item gives "<>" and an empty list an empty string.
    // The brackets are encoded later, by urlParam.
    for (const auto& item : items) out += "<" + item + ">";
    return out;
}

// Only the values are encoded; code and names go in as written and so must be plain text already.
// Code "05" with SU "A" and LNG "1" gives "?CD=05&SU=A&LNG=1". An empty value still leaves its
// "&SU=" in the query.
std::string buildQuery(std::string_view code, std::initializer_list<Param> params) {
    std::string query = "?CD=";
    query += code;
    for (const Param& p : params) {
        query += '&';
        query += p.name;
        query += '=';
        query += percentEncode(p.value);
    }
    return query;
}

std::string requestUrl(std::string_view host, const Request& request) {
    std::string url = "http://";
    url += host;
    url += scriptPath(request.script);
    url += request.query;
    // Must follow the query: it begins with "&" when it is not empty and so continues the
    // parameter list that "?CD=" opened.
    url += request.urlOnly;
    return url;
}

void prepare(ClientState& state, const Request& request) {
    // Fetcher::fetchUrl reads this label to decide on the busy pointer, so it has to be set before
    // the fetch.
    if (request.label) state.request.CurrentAction = *request.label;
    state.request.RequestQuery = request.query;
    state.request.RequestUrl = requestUrl(state.settings.ServerHost, request);
}

// Gives a complete URL without a Request, in the form Fetcher::fetchUrl takes. The identification
// goes under ID_LV here, not under ID_AV as in the builders below.
std::string deleteOldUrl(std::string_view host, std::string_view id) {
    return "http://" + std::string(host) + std::string(scriptPath(Script::Chkl)) +
           "?CD=01&ID_LV=" + percentEncode(id);
}

namespace requests {
namespace {

Request make(std::optional<std::string> label, Script script, std::string query,
             std::string urlOnly = {}) {
    // Filled by position, so the order of the fields in Request must stay label, script, query,
    // urlOnly.
    return Request{std::move(label), script, std::move(query), std::move(urlOnly)};
}

// "&" name "=" encoded value, for the parameters that go into the URL only.
std::string urlParam(std::string_view name, std::string_view value) {
    return "&" + std::string(name) + "=" + percentEncode(value);
}

}  // namespace

// The blanks around this and the other labels are part of the text, and comparisons with
// CurrentAction have to include them.
Request connectionTest() {
    return make(" CONTEST ", Script::Ctra, buildQuery("01", {{"AV", "1"}}));
}
Request identificationCheck(std::string_view id) {
    return make(" GETCHECK ", Script::Ctra, buildQuery("02", {{"ID_AV", id}}));
}
// The list is encoded as one value: fields {"a", "b"} add "&CTR=%3Ca%3E%3Cb%3E" to the URL, while
// RequestQuery ends after ID_AV.
Request offerContact(std::string_view id, const std::vector<std::string>& fields) {
    return make(std::nullopt, Script::Ctra, buildQuery("03", {{"ID_AV", id}}),
                urlParam("CTR", listValue(fields)));
}
Request accountData(std::string_view id) {
    return make(" GETLEV ", Script::Ctra, buildQuery("04", {{"ID_AV", id}}));
}
Request accountUpload(std::string_view id, const std::vector<std::string>& items) {
    return make(" UPDATE SYSTEM ", Script::Ctra, buildQuery("09", {{"ID_AV", id}}),
                urlParam("CTR", listValue(items)));
}
Request acknowledgeMessage(std::string_view id) {
    return make(std::nullopt, Script::Ctra, buildQuery("11", {{"ID_AV", id}}));
}
Request login(std::string_view code) {
    return make(std::nullopt, Script::Ctra, buildQuery("13", {{"LOGINA", code}}));
}
Request places(std::string_view categoryCode) {
    return make(std::nullopt, Script::Ctra, buildQuery("14", {{"BRCOD", categoryCode}}));
}

Request questions(std::string_view id) {
    return make(" GETVRAAG ", Script::Chka, buildQuery("02", {{"ID_AV", id}}));
}
// Fetcher::fetchUrl compares CurrentAction with exactly this label to keep the busy pointer away;
// a change here needs the same change there.
Request changePoll(std::string_view id) {
    return make(" GETCHANGE ", Script::Chka, buildQuery("03", {{"ID_AV", id}}));
}
Request conversation(std::string_view id, std::string_view questionNumber,
                     std::string_view reactionId) {
    return make(std::nullopt, Script::Chka,
                buildQuery("04", {{"ID_AV", id}, {"RNR", questionNumber}, {"VNR", reactionId}}));
}
// The text is part of the query, so it also ends up in RequestQuery, unlike the texts of
// newQuestion.
Request followUp(std::string_view id, std::string_view reactionId, std::string_view text) {
    return make(std::nullopt, Script::Chka,
                buildQuery("05", {{"ID_AV", id}, {"VNR", reactionId}, {"TXT", text}}));
}
// VNR carries the question number here, whereas conversation sends that as RNR and uses VNR for
// the reaction.
Request deleteQuestion(std::string_view id, std::string_view questionNumber) {
    return make(std::nullopt, Script::Chka,
                buildQuery("07", {{"ID_AV", id}, {"VNR", questionNumber}}));
}
// The four texts go into the URL only. Each is encoded on its own, so an "&" in the details
// arrives as "%26" and does not start a new parameter.
Request newQuestion(std::string_view id, std::string_view question, std::string_view details,
                    std::string_view category, std::string_view subcategory) {
    return make(std::nullopt, Script::Chka, buildQuery("08", {{"ID_AV", id}}),
                urlParam("VRA", question) + urlParam("DET", details) + urlParam("CAT", category) +
                    urlParam("SUBC", subcategory));
}
Request acceptOffer(std::string_view id, std::string_view reactionId) {
    return make(std::nullopt, Script::Chka, buildQuery("09", {{"ID_AV", id}, {"VNR", reactionId}}));
}
// Differs from acceptOffer in the code alone, 10 instead of 09.
Request deleteOffer(std::string_view id, std::string_view reactionId) {
    return make(std::nullopt, Script::Chka, buildQuery("10", {{"ID_AV", id}, {"VNR", reactionId}}));
}
Request deleteAllQuestions(std::string_view id) {
    return make(std::nullopt, Script::Chka, buildQuery("11", {{"ID_AV", id}}));
}
// Takes no identification, and names its two numbers RSP and RNE instead of RNR and VNR.
Request supplierDetails(std::string_view questionNumber, std::string_view reactionId) {
    return make(std::nullopt, Script::Chka,
                buildQuery("12", {{"RSP", questionNumber}, {"RNE", reactionId}}));
}
Request chatContact(std::string_view id, std::string_view email) {
    return make(" CONTACTCHAT ", Script::Chka, buildQuery("13", {{"ID_AV", id}, {"EMAIL", email}}));
}
Request chatLine(std::string_view id, std::string_view text) {
    return make(std::nullopt, Script::Chka, buildQuery("14", {{"ID_AV", id}, {"TXT", text}}));
}
Request chatTranscript(std::string_view id) {
    return make(" GETCHAT ", Script::Chka, buildQuery("15", {{"ID_AV", id}}));
}
Request chatKeepAlive(std::string_view id) {
    return make(" FORCEER CHAT ", Script::Chka, buildQuery("16", {{"ID_AV", id}}));
}

Request subcategories(std::string_view firstCodeCharacter, int language) {
    // Param only views its value, so lng holds the digits until buildQuery has copied them.
    const std::string lng = std::to_string(language);
    return make(std::nullopt, Script::Ctrl,
                buildQuery("05", {{"SU", firstCodeCharacter}, {"LNG", lng}}));
}
// Shares script and code with subcategories; the absence of SU is what sets the two apart.
Request categories(int language) {
    const std::string lng = std::to_string(language);
    return make(" GETBRANCHE  ", Script::Ctrl, buildQuery("05", {{"LNG", lng}}));
}

}  // namespace requests
}  // namespace qova
