#include "service/service.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "service/db.h"
#include "service/seed.h"
#include "service/text.h"

namespace qova::service {
namespace {

// Limits on what a request may carry; anything longer is refused whole.
constexpr std::size_t kMaxValue = 4000;
constexpr std::size_t kMaxQuestion = 250;
constexpr std::size_t kMaxDetails = 2000;
constexpr std::size_t kMaxMessage = 2000;
constexpr std::size_t kMaxListItem = 100;
constexpr std::size_t kMaxEmail = 100;
constexpr std::size_t kMaxPlace = 60;
// The client's store holds 257 questions and 257 reactions per question, and at most 257
// lines of a thread or a transcript.
constexpr int kMaxRecords = 257;
constexpr int kMaxPairs = 127;
// Reaction field 5 and question field 6 are kept short: the client looks for the next
// reaction only within a few characters after them, and a long field would let it take
// the first reaction of the next question as one of this question's.
constexpr std::size_t kMaxShortField = 20;
// Removal of old items: questions and chat lines older than this go.
constexpr std::int64_t kOldAfter = 90 * 24 * 3600;
// The demo suppliers answer after this many seconds.
constexpr std::int64_t kSimulatedDelay = 2;

// One parameter, present exactly once; a repeated name is refused, so that a request can
// mean only one thing.
std::optional<std::string> param(const Params& params, const char* name) {
    const auto range = params.equal_range(name);
    if (range.first == range.second || std::next(range.first) != range.second) return std::nullopt;
    return range.first->second;
}

std::optional<std::int64_t> idParam(const Params& params, const char* name) {
    const auto v = param(params, name);
    return v ? parseId(*v) : std::nullopt;
}

bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

std::string clip(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Texts of the demo suppliers, by language (1 English, 2 Dutch, 3 German, 4 French).
const char* byLanguage(int lang, const char* const (&texts)[4]) {
    return texts[(lang >= 1 && lang <= 4 ? lang : 1) - 1];
}

const char* const kVacancyWord[4] = {"vacancy", "vacature", "Stelle", "emploi"};
const char* const kSimulatedReaction[4] = {
    "We can help you with this. Our offer is attached.",
    "Wij kunnen u hiermee helpen. Onze offerte is bijgevoegd.",
    "Wir k\xF6nnen Ihnen dabei helfen. Unser Angebot liegt bei.",
    "Nous pouvons vous aider. Notre offre est jointe.",
};
const char* const kSimulatedFollowUp[4] = {
    "Thank you for your message, we will come back to you shortly.",
    "Bedankt voor uw bericht, wij komen er snel op terug.",
    "Danke f\xFCr Ihre Nachricht, wir melden uns in K\xFCrze.",
    "Merci pour votre message, nous revenons vers vous tr\xE8s vite.",
};
const char* const kSimulatedChat = "Thank you, one moment please: I am looking into it.";

}  // namespace

std::optional<Script> scriptFromName(std::string_view name) {
    if (name == "ctra") return Script::Ctra;
    if (name == "chka") return Script::Chka;
    if (name == "ctrl") return Script::Ctrl;
    if (name == "chkl") return Script::Chkl;
    return std::nullopt;
}

Service::Service(const std::string& dbPath, Clock clock)
    : db_(std::make_unique<Db>(dbPath)), clock_(std::move(clock)) {
    createSchema(*db_);
    seedIfEmpty(*db_, now());
}

Service::~Service() = default;

std::int64_t Service::now() const {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Service::answer(Script script, const Params& params) {
    std::lock_guard lock(mutex_);
    try {
        return answerLocked(script, params);
    } catch (...) {
        // A failing statement leaves the store as it was (single statements, or a
        // transaction that rolls back); the client reads an empty answer as "nothing".
        return {};
    }
}

std::string Service::answerLocked(Script script, const Params& params) {
    for (const auto& [name, value] : params)
        if (value.size() > kMaxValue || hasNul(value)) return {};
    const auto code = param(params, "CD");
    if (!code) return {};
    switch (script) {
        case Script::Ctra:
            return ctra(*code, params);
        case Script::Chka:
            return chka(*code, params);
        case Script::Ctrl:
            return ctrl(*code, params);
        case Script::Chkl:
            return chkl(*code, params);
    }
    return {};
}

std::optional<std::int64_t> Service::memberKey(std::optional<std::int64_t> clientId) {
    if (!clientId) return std::nullopt;
    return db_->integer("SELECT key FROM members WHERE client_id = ?", *clientId);
}

void Service::touch(std::int64_t member) {
    db_->run("UPDATE members SET change_seq = change_seq + 1 WHERE key = ?", member);
}

// ---- /qova_ctra.php -------------------------------------------------------------------

std::string Service::ctra(const std::string& code, const Params& params) {
    if (code == "01") {
        // The connection test carries no identification: the two digits say that the
        // service takes members (their number, at least 1, at most 99).
        const std::int64_t members = std::clamp<std::int64_t>(
            db_->integer("SELECT COUNT(*) FROM members").value_or(0), 1, 99);
        Stmt s(*db_, "SELECT value FROM settings WHERE key = 'version'");
        const std::string version = s.step() ? s.text(0) : "1.06";
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(members));
        return std::string("cnt=1") + digits + "<br>VERSIE=" + version;
    }
    if (code == "13") {
        const auto login = param(params, "LOGINA");
        if (!login || login->empty()) return {};
        const auto id =
            db_->integer("SELECT client_id FROM members WHERE login = ?", std::string_view(*login));
        return id ? "ID_AV=" + std::to_string(*id) : std::string();
    }
    if (code == "14") {
        // The client sends the first three characters of the category's shown name.
        const auto brcod = param(params, "BRCOD");
        if (!brcod || brcod->empty() || brcod->size() > 3) return {};
        if (!db_->integer("SELECT 1 FROM categories WHERE lower(substr(name, 1, ?)) = lower(?)",
                          static_cast<std::int64_t>(brcod->size()), std::string_view(*brcod)))
            return {};
        std::string out;
        Stmt s(*db_, "SELECT name FROM places ORDER BY name");
        while (s.step()) out += field(s.text(0));
        return out;
    }

    const auto clientId = idParam(params, "ID_AV");
    if (code == "02" && clientId) {
        if (memberKey(clientId)) return "OK";
        const auto moved = db_->integer("SELECT new_id FROM id_moves WHERE old_id = ?", *clientId);
        return moved ? "<NEW><LEVUP=" + std::to_string(*moved) + ">" : std::string();
    }
    const auto member = memberKey(clientId);
    if (!member) return {};

    if (code == "03" || code == "09") {
        const auto ctr = param(params, "CTR");
        const std::size_t count = code == "03" ? 7 : 10;
        const auto items = ctr ? parseList(*ctr, count) : std::nullopt;
        if (!items) return {};
        for (const auto& item : *items)
            if (item.size() > kMaxListItem) return {};
        const auto& v = *items;
        if (code == "03") {
            db_->run(
                "UPDATE members SET name = ?, address = ?, zip = ?, place = ?, email = ?, "
                "gsm = ?, phone = ? WHERE key = ?",
                std::string_view(v[0]), std::string_view(v[1]), std::string_view(v[2]),
                std::string_view(v[3]), std::string_view(v[4]), std::string_view(v[5]),
                std::string_view(v[6]), *member);
        } else {
            db_->run(
                "UPDATE members SET email = ?, gsm = ?, phone = ?, sound = ?, gsm_alert = ?, "
                "email_alert = ?, cycle = ?, alert_questions = ?, alert_reactions = ?, "
                "alert_orders = ? WHERE key = ?",
                std::string_view(v[0]), std::string_view(v[1]), std::string_view(v[2]),
                std::string_view(v[3]), std::string_view(v[4]), std::string_view(v[5]),
                std::string_view(v[6]), std::string_view(v[7]), std::string_view(v[8]),
                std::string_view(v[9]), *member);
        }
        touch(*member);
        return "OK";
    }
    if (code == "04") {
        Stmt s(*db_,
               "SELECT name, address, zip, place, email, gsm, phone, sound, gsm_alert, "
               "email_alert, cycle, alert_questions, alert_reactions, alert_orders, login "
               "FROM members WHERE key = ?");
        s.bind(*member);
        if (!s.step()) return {};
        std::string out = "QLEV=<br>";
        for (int i = 0; i < 14; ++i) out += safeText(s.text(i)) + "<br>";
        // The client shows the login code from the fifth character on.
        out += "LGN=" + safeText(s.text(14)) + "<br>";
        return out;
    }
    if (code == "11") {
        db_->run(
            "UPDATE members SET message = NULL, message_kind = NULL, message_polls = 0 "
            "WHERE key = ? AND message_kind = 'plain'",
            *member);
        return "OK";
    }
    return {};
}

// ---- /qova_chka.php -------------------------------------------------------------------

std::string Service::chka(const std::string& code, const Params& params) {
    if (code == "12") return supplierDetails(params);

    const auto member = memberKey(idParam(params, "ID_AV"));
    if (!member) return {};

    if (code == "02") return questionList(*member);
    if (code == "03") return changePoll(*member);
    if (code == "04") return conversation(*member, params);
    if (code == "08") return newQuestion(*member, params);
    if (code == "13") return chatContact(*member, params);
    if (code == "15") return chatTranscript(*member);
    if (code == "16") {
        db_->run("UPDATE members SET chat_seen = ? WHERE key = ?", now(), *member);
        return "OK";
    }
    if (code == "11") {
        db_->run("DELETE FROM questions WHERE member = ?", *member);
        if (db_->changes() > 0) touch(*member);
        return "OK";
    }
    if (code == "14") {
        const auto text = param(params, "TXT");
        if (!text || text->empty() || text->size() > kMaxMessage) return {};
        const auto supplier =
            db_->integer("SELECT supplier FROM chats WHERE member = ? AND blocked = 0", *member);
        if (!supplier) return {};
        db_->run(
            "INSERT INTO chat_lines (member, supplier, created, from_member, text) "
            "VALUES (?, ?, ?, 1, ?)",
            *member, *supplier, now(), std::string_view(*text));
        return "OK";
    }

    const auto vnr = idParam(params, "VNR");
    if (!vnr) return {};
    if (code == "07") {
        db_->run("DELETE FROM questions WHERE number = ? AND member = ?", *vnr, *member);
        if (db_->changes() == 0) return {};
        touch(*member);
        return "OK";
    }

    // The rest name a reaction to one of the member's own questions.
    const auto reaction = db_->integer(
        "SELECT r.id FROM reactions r JOIN questions q ON q.number = r.question "
        "WHERE r.id = ? AND q.member = ?",
        *vnr, *member);
    if (!reaction) return {};
    if (code == "05") {
        const auto text = param(params, "TXT");
        if (!text || text->empty() || text->size() > kMaxMessage) return {};
        db_->run("INSERT INTO thread (reaction, created, from_member, text) VALUES (?, ?, 1, ?)",
                 *reaction, now(), std::string_view(*text));
        touch(*member);
        return "OK";
    }
    if (code == "09" || code == "10") {
        if (code == "09")
            db_->run(
                "UPDATE reactions SET offer_state = 'accepted' "
                "WHERE id = ? AND offer_state = 'open'",
                *reaction);
        else
            db_->run(
                "UPDATE reactions SET offer_state = 'deleted' "
                "WHERE id = ? AND offer_state IN ('open', 'accepted')",
                *reaction);
        if (db_->changes() == 0) return {};
        touch(*member);
        return "OK";
    }
    return {};
}

std::string Service::questionList(std::int64_t member) {
    std::string out;
    int records = 0;
    Stmt q(*db_,
           "SELECT q.number, q.created, q.text, q.details, q.place, q.vacancy, q.lang, "
           "(SELECT name FROM subcategories s WHERE substr(s.code, 1, 3) = q.subcategory "
           " AND s.lang = max(1, q.lang)) "
           "FROM questions q WHERE q.member = ? ORDER BY q.number DESC LIMIT ?");
    q.bind(member).bind(std::int64_t{kMaxRecords});
    while (q.step()) {
        ++records;
        std::string kind = q.text(7);
        if (q.integer(5)) kind += std::string(" - ") + byLanguage(int(q.integer(6)), kVacancyWord);
        out += "QXS<br>" + field(formatTime(q.integer(1))) + field(std::to_string(q.integer(0))) +
               field(q.text(2)) + field(q.text(3)) + field(kind) +
               field(clip(q.text(4), kMaxShortField));
        Stmt r(*db_,
               "SELECT r.id, r.created, r.seen, s.name, r.offer_total, r.offer_state "
               "FROM reactions r JOIN suppliers s ON s.id = r.supplier "
               "WHERE r.question = ? ORDER BY r.id LIMIT ?");
        r.bind(q.integer(0)).bind(std::int64_t{kMaxRecords});
        while (r.step()) {
            const bool offer = r.text(5) == "open" || r.text(5) == "accepted";
            out += "<br>QXR<br>" + field(std::to_string(r.integer(0))) +
                   field(formatTime(r.integer(1))) + field(r.integer(2) ? "nee" : "ja") +
                   field(r.text(3)) + field(offer ? clip(r.text(4), kMaxShortField) : "");
        }
        out += "<br>";
    }
    return out + "QXA<br>" + std::to_string(records);
}

std::string Service::changePoll(std::int64_t member) {
    Stmt s(*db_,
           "SELECT change_seq, message, message_kind, message_polls FROM members WHERE key = ?");
    s.bind(member);
    if (!s.step()) return {};
    std::string out = "TR=" + std::to_string(s.integer(0)) + "]";
    if (s.isNull(1)) return out;
    const std::string kind = s.text(2);
    out += "<br>MESS";
    if (kind == "QC1Q" || kind == "QC2Q") out += kind;
    out += s.text(1);
    if (kind != "plain") {
        // These kinds are never acknowledged, and a client's first poll of a run does not
        // show a message: offering it twice makes sure it is shown once.
        const std::int64_t polls = s.integer(3) + 1;
        if (polls >= 2)
            db_->run(
                "UPDATE members SET message = NULL, message_kind = NULL, message_polls = 0 "
                "WHERE key = ?",
                member);
        else
            db_->run("UPDATE members SET message_polls = ? WHERE key = ?", polls, member);
    }
    return out;
}

std::string Service::conversation(std::int64_t member, const Params& params) {
    const auto rnr = idParam(params, "RNR");
    const auto vnr = idParam(params, "VNR");
    if (!rnr || !vnr) return {};
    Stmt r(*db_,
           "SELECT r.created, r.text, s.name, m.name, r.seen, r.offer_state, "
           "r.offer_subscription, r.offer_total, r.offer_vat, r.offer_payment, r.offer_days, "
           "r.offer_delivery "
           "FROM reactions r JOIN questions q ON q.number = r.question "
           "JOIN suppliers s ON s.id = r.supplier JOIN members m ON m.key = q.member "
           "WHERE r.id = ? AND q.number = ? AND q.member = ?");
    r.bind(*vnr).bind(*rnr).bind(member);
    if (!r.step()) return {};
    const std::string supplierName = r.text(2);
    const std::string memberName = r.text(3).empty() ? "QOVA" : r.text(3);

    std::string out = "VNR=" + std::to_string(*vnr) + "<br>";
    out += field("beantwoord op " + formatTime(r.integer(0)) + " " + supplierName);
    out += field(r.text(1));
    std::vector<std::string> lines;
    Stmt t(*db_,
           "SELECT created, from_member, text FROM thread WHERE reaction = ? "
           "ORDER BY id DESC LIMIT ?");
    t.bind(*vnr).bind(std::int64_t{kMaxPairs - 1});
    while (t.step()) {
        lines.push_back(field("vervolgreactie " + formatTime(t.integer(0)) + " " +
                              (t.integer(1) ? memberName : supplierName)) +
                        field(t.text(2)));
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) out += *it;

    out += "QEND";
    const bool offer = r.text(5) == "open" || r.text(5) == "accepted";
    for (int i = 6; i <= 11; ++i) out += field(offer ? r.text(i) : "");
    out += "QETE";

    if (r.integer(4) == 0) {
        db_->run("UPDATE reactions SET seen = 1 WHERE id = ?", *vnr);
        touch(member);
    }
    return out;
}

std::string Service::supplierDetails(const Params& params) {
    // This request carries no identification; it shows only the supplier's business
    // details, and only for a reaction that belongs to the question named.
    const auto rsp = idParam(params, "RSP");
    const auto rne = idParam(params, "RNE");
    if (!rsp || !rne) return {};
    Stmt s(*db_,
           "SELECT s.name, s.street, s.number, s.zip, s.city, s.country, s.tel, s.fax, s.email, "
           "s.homepage FROM reactions r JOIN suppliers s ON s.id = r.supplier "
           "WHERE r.id = ? AND r.question = ?");
    s.bind(*rne).bind(*rsp);
    if (!s.step()) return {};
    std::string out;
    for (int i = 0; i < 10; ++i) out += field(s.text(i));
    return out;
}

std::string Service::chatContact(std::int64_t member, const Params& params) {
    const auto email = param(params, "EMAIL");
    if (!email || email->size() > kMaxEmail) return {};
    if (email->empty()) {
        // An empty address ends the contact.
        db_->run("DELETE FROM chats WHERE member = ?", member);
        return "OK";
    }
    Stmt s(*db_, "SELECT id, name FROM suppliers WHERE email = ? COLLATE NOCASE");
    s.bind(std::string_view(*email));
    if (!s.step()) return {};
    const std::int64_t supplier = s.integer(0);
    // A blocked chat stays blocked when the member contacts the same supplier again.
    db_->run(
        "INSERT INTO chats (member, supplier, blocked) VALUES (?, ?, 0) "
        "ON CONFLICT (member) DO UPDATE SET blocked = CASE WHEN supplier = excluded.supplier "
        "THEN blocked ELSE 0 END, supplier = excluded.supplier",
        member, supplier);
    return "QFND" + field(s.text(1));
}

std::string Service::chatTranscript(std::int64_t member) {
    Stmt c(*db_,
           "SELECT c.supplier, c.blocked, s.email, s.name FROM chats c "
           "JOIN suppliers s ON s.id = c.supplier WHERE c.member = ?");
    c.bind(member);
    if (!c.step()) return {};
    std::string out =
        field(c.text(2)) + field("Chat: " + c.text(3)) + field(c.integer(1) ? "Blocked" : "Open");
    std::vector<std::string> pairs;
    Stmt l(*db_,
           "SELECT from_member, text FROM chat_lines WHERE member = ? AND supplier = ? "
           "ORDER BY id DESC LIMIT ?");
    l.bind(member).bind(c.integer(0)).bind(std::int64_t{kMaxPairs});
    // "vervolg" marks the member's own lines, "antwoord" the supplier's.
    while (l.step())
        pairs.push_back(field(l.integer(0) ? "vervolg" : "antwoord") + field(l.text(1)));
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) out += *it;
    return out;
}

std::string Service::newQuestion(std::int64_t member, const Params& params) {
    const auto vra = param(params, "VRA");
    const auto det = param(params, "DET");
    const auto cat = param(params, "CAT");
    const auto subc = param(params, "SUBC");
    if (!vra || !det || !cat || !subc) return {};
    if (vra->empty() || vra->size() > kMaxQuestion) return {};
    if (cat->size() != 3 || subc->size() != 3 || (*cat)[0] != (*subc)[0]) return {};
    if (!db_->integer("SELECT 1 FROM categories WHERE substr(code, 1, 3) = ?",
                      std::string_view(*cat)) ||
        !db_->integer("SELECT 1 FROM subcategories WHERE substr(code, 1, 3) = ?",
                      std::string_view(*subc)))
        return {};
    const QuestionDetails d = parseDetails(*det);
    if (d.details.size() > kMaxDetails || d.place.size() > kMaxPlace) return {};
    if (db_->integer("SELECT COUNT(*) FROM questions WHERE member = ?", member).value_or(0) >=
        kMaxRecords)
        return {};
    db_->run(
        "INSERT INTO questions (member, created, text, details, category, subcategory, place, "
        "vacancy, lang) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        member, now(), std::string_view(*vra), std::string_view(d.details), std::string_view(*cat),
        std::string_view(*subc), std::string_view(d.place), std::int64_t{d.vacancy ? 1 : 0},
        std::int64_t{d.language == 0 ? 1 : d.language});
    touch(member);
    return "OK";
}

// ---- /qova_ctrl.php, /qova_chkl.php ---------------------------------------------------

std::string Service::ctrl(const std::string& code, const Params& params) {
    if (code != "05") return {};
    return catalogue(params);
}

std::string Service::catalogue(const Params& params) {
    const auto lng = param(params, "LNG");
    if (!lng || lng->size() != 1 || (*lng)[0] < '1' || (*lng)[0] > '4') return {};
    const std::int64_t lang = (*lng)[0] - '0';
    std::string out = "MAX<br>";
    int count = 0;
    if (params.count("SU") == 0) {
        Stmt s(*db_, "SELECT code, name FROM categories WHERE lang = ? ORDER BY code");
        s.bind(lang);
        while (s.step()) {
            out += s.text(0) + s.text(1) + " *<br>";
            ++count;
        }
        return out + "QCNT" + std::to_string(count);
    }
    const auto su = param(params, "SU");
    if (!su || su->size() != 1) return {};
    // Each line repeats the category's name after the code, as the client cuts it off by
    // its length.
    Stmt c(*db_, "SELECT name FROM categories WHERE substr(code, 1, 1) = ? AND lang = ?");
    c.bind(std::string_view(*su)).bind(lang);
    if (!c.step()) return {};
    const std::string categoryName = c.text(0);
    Stmt s(*db_,
           "SELECT code, name FROM subcategories WHERE substr(code, 1, 1) = ? AND lang = ? "
           "ORDER BY code");
    s.bind(std::string_view(*su)).bind(lang);
    while (s.step()) {
        out += s.text(0) + categoryName + " " + s.text(1) + "<br>";
        ++count;
    }
    return out + "QCNT" + std::to_string(count);
}

std::string Service::chkl(const std::string& code, const Params& params) {
    if (code != "01") return {};
    const auto member = memberKey(idParam(params, "ID_LV"));
    if (!member) return {};
    const std::int64_t before = now() - kOldAfter;
    db_->run("DELETE FROM questions WHERE member = ? AND created < ?", *member, before);
    const bool removed = db_->changes() > 0;
    db_->run("DELETE FROM chat_lines WHERE member = ? AND created < ?", *member, before);
    if (removed) touch(*member);
    return "OK";
}

// ---- administration -------------------------------------------------------------------

MemberLogin Service::demoMember() {
    std::lock_guard lock(mutex_);
    Stmt s(*db_, "SELECT client_id, login FROM members ORDER BY key LIMIT 1");
    if (!s.step()) return {};
    return {s.integer(0), s.text(1)};
}

std::optional<MemberLogin> Service::addMember(std::string_view name) {
    std::lock_guard lock(mutex_);
    try {
        if (name.size() > kMaxListItem) return std::nullopt;
        const std::int64_t id =
            std::max(db_->integer("SELECT max(client_id) FROM members").value_or(1000),
                     db_->integer("SELECT max(old_id) FROM id_moves").value_or(0)) +
            1;
        if (id > 99999999) return std::nullopt;
        std::string login = "m" + std::to_string(id);
        login += std::string(8 - std::min<std::size_t>(login.size(), 8), 'x');
        db_->run("INSERT INTO members (client_id, login, name) VALUES (?, ?, ?)", id,
                 std::string_view(login), name);
        return MemberLogin{id, login};
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> Service::addReaction(std::int64_t memberId,
                                                 std::optional<std::int64_t> question,
                                                 std::optional<std::int64_t> supplier,
                                                 std::string_view text, const Offer& offer) {
    std::lock_guard lock(mutex_);
    try {
        const auto member = memberKey(memberId);
        if (!member || text.empty() || text.size() > kMaxMessage) return std::nullopt;
        const auto number =
            question ? db_->integer("SELECT number FROM questions WHERE number = ? AND member = ?",
                                    *question, *member)
                     : db_->integer("SELECT max(number) FROM questions WHERE member = ?", *member);
        if (!number) return std::nullopt;
        const auto from =
            supplier ? db_->integer("SELECT id FROM suppliers WHERE id = ?", *supplier)
                     : db_->integer(
                           "SELECT coalesce((SELECT s.id FROM suppliers s JOIN questions q "
                           "ON q.category = s.category WHERE q.number = ?), min(id)) "
                           "FROM suppliers",
                           *number);
        if (!from) return std::nullopt;
        const bool hasOffer = !offer.total.empty();
        db_->run(
            "INSERT INTO reactions (question, supplier, created, text, offer_subscription, "
            "offer_total, offer_vat, offer_payment, offer_days, offer_delivery, offer_state) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            *number, *from, now(), text, std::string_view(offer.subscription),
            std::string_view(offer.total), std::string_view(offer.vat),
            std::string_view(offer.payment), std::string_view(offer.days),
            std::string_view(offer.delivery), std::string_view(hasOffer ? "open" : "none"));
        const std::int64_t id = db_->lastInsertId();
        touch(*member);
        return id;
    } catch (...) {
        return std::nullopt;
    }
}

bool Service::postMessage(std::int64_t memberId, MessageKind kind, std::string_view text) {
    std::lock_guard lock(mutex_);
    try {
        const auto member = memberKey(memberId);
        if (!member || text.empty() || text.size() > kMaxMessage) return false;
        const char* k = kind == MessageKind::Ends          ? "QC1Q"
                        : kind == MessageKind::Disconnects ? "QC2Q"
                                                           : "plain";
        db_->run(
            "UPDATE members SET message = ?, message_kind = ?, message_polls = 0 "
            "WHERE key = ?",
            text, std::string_view(k), *member);
        touch(*member);
        return true;
    } catch (...) {
        return false;
    }
}

bool Service::blockChat(std::int64_t memberId) {
    std::lock_guard lock(mutex_);
    try {
        const auto member = memberKey(memberId);
        if (!member) return false;
        db_->run("UPDATE chats SET blocked = 1 WHERE member = ?", *member);
        return db_->changes() > 0;
    } catch (...) {
        return false;
    }
}

std::optional<std::int64_t> Service::giveNewId(std::int64_t memberId,
                                               std::optional<std::int64_t> newId) {
    std::lock_guard lock(mutex_);
    try {
        const auto member = memberKey(memberId);
        if (!member) return std::nullopt;
        const std::int64_t next =
            newId ? *newId
                  : std::max(db_->integer("SELECT max(client_id) FROM members").value_or(0),
                             db_->integer("SELECT max(old_id) FROM id_moves").value_or(0)) +
                        1;
        // The client keeps its identification in eight columns; an id that was ever used
        // is not handed out again.
        if (next < 1 || next > 99999999) return std::nullopt;
        if (db_->integer("SELECT 1 FROM members WHERE client_id = ?", next) ||
            db_->integer("SELECT 1 FROM id_moves WHERE old_id = ?", next))
            return std::nullopt;
        Transaction tx(*db_);
        db_->run("UPDATE members SET client_id = ? WHERE key = ?", next, *member);
        db_->run("UPDATE id_moves SET new_id = ? WHERE new_id = ?", next, memberId);
        db_->run("INSERT INTO id_moves (old_id, new_id) VALUES (?, ?)", memberId, next);
        touch(*member);
        tx.commit();
        return next;
    } catch (...) {
        return std::nullopt;
    }
}

bool Service::setVersion(std::string_view version) {
    std::lock_guard lock(mutex_);
    try {
        if (version.empty() || version.size() > 20) return false;
        db_->run("INSERT OR REPLACE INTO settings (key, value) VALUES ('version', ?)", version);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- demo suppliers -------------------------------------------------------------------

void Service::simulate() {
    std::lock_guard lock(mutex_);
    try {
        const std::int64_t t = now();
        const std::int64_t due = t - kSimulatedDelay;
        // Rows are gathered first and changed afterwards, so no query walks a table that
        // is being written.
        struct Row {
            std::int64_t a, b, c, d;
        };
        auto rows = [&](const char* sql) {
            std::vector<Row> out;
            Stmt s(*db_, sql);
            s.bind(due);
            while (s.step())
                out.push_back({s.integer(0), s.integer(1), s.integer(2), s.integer(3)});
            return out;
        };
        const auto questions = rows(
            "SELECT q.number, q.member, q.lang, coalesce((SELECT s.id FROM suppliers s "
            "WHERE s.category = q.category), (SELECT min(id) FROM suppliers)) "
            "FROM questions q WHERE q.simulated = 0 AND q.created <= ?");
        const auto followUps = rows(
            "SELECT t.id, t.reaction, q.member, q.lang FROM thread t "
            "JOIN reactions r ON r.id = t.reaction JOIN questions q ON q.number = r.question "
            "WHERE t.from_member = 1 AND t.answered = 0 AND t.created <= ?");
        const auto chatLines = rows(
            "SELECT l.id, l.member, l.supplier, 0 FROM chat_lines l JOIN chats c "
            "ON c.member = l.member AND c.supplier = l.supplier AND c.blocked = 0 "
            "WHERE l.from_member = 1 AND l.answered = 0 AND l.created <= ?");

        Transaction tx(*db_);
        for (const Row& q : questions) {
            db_->run(
                "INSERT INTO reactions (question, supplier, created, text, offer_subscription, "
                "offer_total, offer_vat, offer_payment, offer_days, offer_delivery, offer_state) "
                "VALUES (?, ?, ?, ?, '-', 'EUR 250,00', 'EUR 43,39', '30', '7', 'Post', 'open')",
                q.a, q.d, t, std::string_view(byLanguage(int(q.c), kSimulatedReaction)));
            db_->run("UPDATE questions SET simulated = 1 WHERE number = ?", q.a);
            touch(q.b);
        }
        for (const Row& f : followUps) {
            db_->run(
                "INSERT INTO thread (reaction, created, from_member, text) VALUES (?, ?, 0, ?)",
                f.b, t, std::string_view(byLanguage(int(f.d), kSimulatedFollowUp)));
            db_->run("UPDATE thread SET answered = 1 WHERE id = ?", f.a);
            db_->run("UPDATE reactions SET seen = 0 WHERE id = ?", f.b);
            touch(f.c);
        }
        for (const Row& c : chatLines) {
            db_->run(
                "INSERT INTO chat_lines (member, supplier, created, from_member, text) "
                "VALUES (?, ?, ?, 0, ?)",
                c.b, c.c, t, std::string_view(kSimulatedChat));
            db_->run("UPDATE chat_lines SET answered = 1 WHERE id = ?", c.a);
        }
        tx.commit();
    } catch (...) {
        // The next pass tries again.
    }
}

std::string Service::dump() {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const char* table :
         {"settings", "members", "id_moves", "categories", "subcategories", "places", "suppliers",
          "questions", "reactions", "thread", "chats", "chat_lines"}) {
        out += std::string("# ") + table + "\n";
        Stmt s(*db_, std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
        while (s.step()) {
            for (int i = 0; i < s.columnCount(); ++i) out += (i ? "|" : "") + s.text(i);
            out += "\n";
        }
    }
    return out;
}

}  // namespace qova::service
