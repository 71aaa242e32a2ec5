#include "service/answers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "service/limits.h"
#include "service/text.h"

namespace qova::service {
namespace {

// Up to this length a last field is followed closely enough by the next question's record:
// the next "QXR" stands beyond where the client looks for one more reaction.
constexpr std::size_t kCloseField = 22;
// Question lists kept for serving again, at most this many bytes in all.
constexpr std::size_t kKeptListBytes = 64 << 20;
// Removal of old items: questions and chat lines older than this go.
constexpr std::int64_t kOldAfter = 90 * 24 * 3600;

const char* const kVacancyWord[4] = {"vacancy", "vacature", "Stelle", "emploi"};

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

// The requests that only read; every other one may write and runs in a write transaction.
bool onlyReads(Script script, const std::string& code) {
    switch (script) {
        case Script::Ctra:
            return code == "01" || code == "02" || code == "04" || code == "13" || code == "14";
        case Script::Chka:
            return code == "02" || code == "12" || code == "15";
        case Script::Ctrl:
            return true;
        case Script::Chkl:
            return false;
    }
    return false;
}

}  // namespace

std::optional<Script> scriptFromName(std::string_view name) {
    if (name == "ctra") return Script::Ctra;
    if (name == "chka") return Script::Chka;
    if (name == "ctrl") return Script::Ctrl;
    if (name == "chkl") return Script::Chkl;
    return std::nullopt;
}

Answers::Answers(Store& store, Clock clock) : store_(store), clock_(std::move(clock)) {}

bool Answers::knowsId(std::int64_t id) {
    return guarded("member lookup", false, [&] {
        return store_.read([&](Db& db) {
            return memberKey(db, id).has_value() ||
                   db.integer("SELECT 1 FROM id_moves WHERE old_id = ?", id).has_value();
        });
    });
}

bool Answers::knowsLogin(std::string_view login) {
    return guarded("member lookup", false, [&] {
        return store_.read([&](Db& db) {
            return db.integer("SELECT 1 FROM members WHERE login = ?", login).has_value();
        });
    });
}

std::string Answers::answer(Script script, const Params& params) {
    for (const auto& [name, value] : params)
        if (value.size() > kMaxValue || hasNul(value)) return {};
    const auto code = param(params, "CD");
    if (!code) return {};
    const auto run = [&](Db& db) { return dispatch(db, script, *code, params); };
    // The client reads an empty answer as "nothing"; a refused write rolls back whole.
    return guarded("answer", std::string(), [&] {
        if (onlyReads(script, *code)) return store_.read(run);
        return store_.write(run, [](const std::string& out) { return !out.empty(); });
    });
}

std::string Answers::dispatch(Db& db, Script script, const std::string& code,
                              const Params& params) {
    switch (script) {
        case Script::Ctra:
            return ctra(db, code, params);
        case Script::Chka:
            return chka(db, code, params);
        case Script::Ctrl:
            return ctrl(db, code, params);
        case Script::Chkl:
            return chkl(db, code, params);
    }
    return {};
}

// ---- /qova_ctra.php -------------------------------------------------------------------

std::string Answers::ctra(Db& db, const std::string& code, const Params& params) {
    if (code == "01") {
        // The connection test carries no identification: the two digits say that the
        // service takes members (their number, at least 1, at most 99).
        const std::int64_t members =
            std::clamp<std::int64_t>(db.integer("SELECT COUNT(*) FROM members").value_or(0), 1, 99);
        Stmt s(db, "SELECT value FROM settings WHERE key = 'version'");
        const std::string version = s.step() ? s.text(0) : "1.06";
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(members));
        return std::string("cnt=1") + digits + "<br>VERSIE=" + version;
    }
    if (code == "13") {
        const auto login = param(params, "LOGINA");
        if (!login || login->empty()) return {};
        const auto id =
            db.integer("SELECT client_id FROM members WHERE login = ?", std::string_view(*login));
        return id ? "ID_AV=" + std::to_string(*id) : std::string();
    }
    if (code == "14") {
        // The client sends the first three characters of the category's shown name.
        const auto brcod = param(params, "BRCOD");
        if (!brcod || brcod->empty() || brcod->size() > 3) return {};
        if (!db.integer("SELECT 1 FROM categories WHERE lower(substr(name, 1, ?)) = lower(?)",
                        static_cast<std::int64_t>(brcod->size()), std::string_view(*brcod)))
            return {};
        std::string out;
        Stmt s(db, "SELECT name FROM places ORDER BY name");
        while (s.step()) out += field(s.text(0));
        return out;
    }

    const auto clientId = idParam(params, "ID_AV");
    if (code == "02" && clientId) {
        if (memberKey(db, clientId)) return "OK";
        const auto moved = db.integer("SELECT new_id FROM id_moves WHERE old_id = ?", *clientId);
        return moved ? "<NEW><LEVUP=" + std::to_string(*moved) + ">" : std::string();
    }
    const auto member = memberKey(db, clientId);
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
            db.run(
                "UPDATE members SET name = ?, address = ?, zip = ?, place = ?, email = ?, "
                "gsm = ?, phone = ? WHERE key = ?",
                std::string_view(v[0]), std::string_view(v[1]), std::string_view(v[2]),
                std::string_view(v[3]), std::string_view(v[4]), std::string_view(v[5]),
                std::string_view(v[6]), *member);
        } else {
            db.run(
                "UPDATE members SET email = ?, gsm = ?, phone = ?, sound = ?, gsm_alert = ?, "
                "email_alert = ?, cycle = ?, alert_questions = ?, alert_reactions = ?, "
                "alert_orders = ? WHERE key = ?",
                std::string_view(v[0]), std::string_view(v[1]), std::string_view(v[2]),
                std::string_view(v[3]), std::string_view(v[4]), std::string_view(v[5]),
                std::string_view(v[6]), std::string_view(v[7]), std::string_view(v[8]),
                std::string_view(v[9]), *member);
        }
        touch(db, *member);
        return "OK";
    }
    if (code == "04") {
        Stmt s(db,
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
        db.run(
            "UPDATE members SET message = NULL, message_kind = NULL, message_polls = 0 "
            "WHERE key = ? AND message_kind = 'plain'",
            *member);
        return "OK";
    }
    return {};
}

// ---- /qova_chka.php -------------------------------------------------------------------

std::string Answers::chka(Db& db, const std::string& code, const Params& params) {
    if (code == "12") return supplierDetails(db, params);

    const auto member = memberKey(db, idParam(params, "ID_AV"));
    if (!member) return {};

    if (code == "02") return questionList(db, *member);
    if (code == "03") return changePoll(db, *member);
    if (code == "04") return conversation(db, *member, params);
    if (code == "08") return newQuestion(db, *member, params);
    if (code == "13") return chatContact(db, *member, params);
    if (code == "15") return chatTranscript(db, *member);
    if (code == "16") {
        db.run("UPDATE members SET chat_seen = ? WHERE key = ?", now(), *member);
        return "OK";
    }
    if (code == "11") {
        db.run("DELETE FROM questions WHERE member = ?", *member);
        if (db.changes() > 0) touch(db, *member);
        return "OK";
    }
    if (code == "14") {
        const auto text = param(params, "TXT");
        if (!text || text->empty() || text->size() > kMaxMessage) return {};
        const auto supplier =
            db.integer("SELECT supplier FROM chats WHERE member = ? AND blocked = 0", *member);
        if (!supplier) return {};
        db.run(
            "INSERT INTO chat_lines (member, supplier, created, from_member, text) "
            "VALUES (?, ?, ?, 1, ?)",
            *member, *supplier, now(), std::string_view(*text));
        return "OK";
    }

    const auto vnr = idParam(params, "VNR");
    if (!vnr) return {};
    if (code == "07") {
        db.run("DELETE FROM questions WHERE number = ? AND member = ?", *vnr, *member);
        if (db.changes() == 0) return {};
        touch(db, *member);
        return "OK";
    }

    // The rest name a reaction to one of the member's own questions.
    const auto reaction = db.integer(
        "SELECT r.id FROM reactions r JOIN questions q ON q.number = r.question "
        "WHERE r.id = ? AND q.member = ?",
        *vnr, *member);
    if (!reaction) return {};
    if (code == "05") {
        const auto text = param(params, "TXT");
        if (!text || text->empty() || text->size() > kMaxMessage) return {};
        db.run("INSERT INTO thread (reaction, created, from_member, text) VALUES (?, ?, 1, ?)",
               *reaction, now(), std::string_view(*text));
        touch(db, *member);
        return "OK";
    }
    if (code == "09" || code == "10") {
        // An offer leaves the open state once: an accepted offer is not deleted after the
        // supplier was told, nor a deleted one accepted, and a second acceptance is no
        // second order.
        db.run("UPDATE reactions SET offer_state = ? WHERE id = ? AND offer_state = 'open'",
               std::string_view(code == "09" ? "accepted" : "deleted"), *reaction);
        if (db.changes() == 0) return {};
        touch(db, *member);
        return "OK";
    }
    return {};
}

std::string Answers::questionList(Db& db, std::int64_t member) {
    // The list changes only with the member's change token: while that stands, the answer
    // built last is served as it is. Token and list are read in one snapshot.
    Stmt m(db, "SELECT change_seq, client_id FROM members WHERE key = ?");
    m.bind(member);
    if (!m.step()) return {};
    const std::int64_t seq = m.integer(0), clientId = m.integer(1);
    std::size_t expected = 4096;
    {
        std::lock_guard lock(listsMutex_);
        if (const auto it = lists_.find(member); it != lists_.end()) {
            if (it->second.seq == seq && it->second.clientId == clientId) {
                it->second.used = ++uses_;
                return it->second.body;
            }
            expected = it->second.body.size() + 4096;
        }
    }
    std::string out = buildQuestionList(db, member, expected);
    std::lock_guard lock(listsMutex_);
    auto& kept = lists_[member];
    if (kept.seq > seq) return out;  // a newer one was kept meanwhile
    listBytes_ = listBytes_ - kept.body.size() + out.size();
    kept = {seq, clientId, out, ++uses_};
    // Within a bound: the least recently asked go first.
    while (listBytes_ > kKeptListBytes && lists_.size() > 1) {
        auto oldest = std::min_element(
            lists_.begin(), lists_.end(),
            [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        listBytes_ -= oldest->second.body.size();
        lists_.erase(oldest);
    }
    return out;
}

std::string Answers::buildQuestionList(Db& db, std::int64_t member, std::size_t expected) {
    // One query for the questions and one for all their reactions, both newest question
    // first, merged here: the answer costs two index walks whatever the member holds.
    Stmt q(db,
           "SELECT q.number, q.created, q.text, q.details, q.place, q.vacancy, q.lang, "
           "(SELECT name FROM subcategories s WHERE substr(s.code, 1, 3) = q.subcategory "
           " AND s.lang = max(1, q.lang)) "
           "FROM questions q WHERE q.member = ? ORDER BY q.number DESC LIMIT ?");
    q.bind(member).bind(std::int64_t{kMaxRecords});
    Stmt r(db,
           "SELECT r.question, r.id, r.created, r.seen, s.name, r.offer_total, r.offer_state "
           "FROM questions q JOIN reactions r ON r.question = q.number "
           "JOIN suppliers s ON s.id = r.supplier "
           "WHERE q.member = ? ORDER BY q.number DESC, r.id");
    r.bind(member);
    bool reaction = r.step();

    // Times are shown to the minute, and a zone's offset changes only on a whole
    // minute: one text per minute serves all the reactions in it.
    std::int64_t shownMinute = -1;
    std::string shownTime;
    const auto time = [&](std::int64_t t) -> const std::string& {
        const std::int64_t minute = t >= 0 ? t / 60 : (t - 59) / 60;
        if (minute != shownMinute) {
            shownMinute = minute;
            shownTime = formatTime(t);
        }
        return shownTime;
    };

    std::string out;
    out.reserve(expected);
    int records = 0;
    while (q.step()) {
        ++records;
        const std::int64_t number = q.integer(0);
        std::string kind(q.view(7));
        if (q.integer(5)) kind += std::string(" - ") + byLanguage(int(q.integer(6)), kVacancyWord);
        out += "QXS<br>";
        appendField(out, time(q.integer(1)));
        appendField(out, std::to_string(number));
        appendField(out, q.view(2));
        appendField(out, q.view(3));
        appendField(out, kind);
        std::size_t lastStart = out.size();
        appendField(out, q.view(4));
        // Reactions of questions beyond the listed ones are passed over.
        while (reaction && r.integer(0) > number) reaction = r.step();
        for (int count = 0; reaction && r.integer(0) == number; reaction = r.step()) {
            if (++count > kMaxRecords) continue;
            const std::string_view state = r.view(6);
            const bool offer = state == "open" || state == "accepted";
            out += "<br>QXR<br>";
            appendField(out, std::to_string(r.integer(1)));
            appendField(out, time(r.integer(2)));
            appendField(out, r.integer(3) ? "nee" : "ja");
            appendField(out, r.view(4));
            lastStart = out.size();
            appendField(out, offer ? r.view(5) : std::string_view());
        }
        // The client takes a "QXR" that follows the last field within about that field's
        // length as one more reaction of this question. Fields are sent whole, so after a
        // long one the next question keeps its distance by as many blanks.
        const std::size_t last = out.size() - lastStart;
        out += "<br>";
        if (last > kCloseField) out.append(last, ' ');
    }
    // Appended in place: a second copy of megabytes only for the total would double the cost.
    out += "QXA<br>";
    out += std::to_string(records);
    return out;
}

std::string Answers::changePoll(Db& db, std::int64_t member) {
    Stmt s(db,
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
            db.run(
                "UPDATE members SET message = NULL, message_kind = NULL, message_polls = 0 "
                "WHERE key = ?",
                member);
        else
            db.run("UPDATE members SET message_polls = ? WHERE key = ?", polls, member);
    }
    return out;
}

std::string Answers::conversation(Db& db, std::int64_t member, const Params& params) {
    const auto rnr = idParam(params, "RNR");
    const auto vnr = idParam(params, "VNR");
    if (!rnr || !vnr) return {};
    Stmt r(db,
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
    Stmt t(db,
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
        db.run("UPDATE reactions SET seen = 1 WHERE id = ?", *vnr);
        touch(db, member);
    }
    return out;
}

std::string Answers::supplierDetails(Db& db, const Params& params) {
    // This request carries no identification; it shows only the supplier's business
    // details, and only for a reaction that belongs to the question named.
    const auto rsp = idParam(params, "RSP");
    const auto rne = idParam(params, "RNE");
    if (!rsp || !rne) return {};
    Stmt s(db,
           "SELECT s.name, s.street, s.number, s.zip, s.city, s.country, s.tel, s.fax, s.email, "
           "s.homepage FROM reactions r JOIN suppliers s ON s.id = r.supplier "
           "WHERE r.id = ? AND r.question = ?");
    s.bind(*rne).bind(*rsp);
    if (!s.step()) return {};
    std::string out;
    for (int i = 0; i < 10; ++i) out += field(s.text(i));
    return out;
}

std::string Answers::chatContact(Db& db, std::int64_t member, const Params& params) {
    const auto email = param(params, "EMAIL");
    if (!email || email->size() > kMaxEmail) return {};
    if (email->empty()) {
        // An empty address ends the contact.
        db.run("DELETE FROM chats WHERE member = ?", member);
        return "OK";
    }
    Stmt s(db, "SELECT id, name FROM suppliers WHERE email = ? COLLATE NOCASE");
    s.bind(std::string_view(*email));
    if (!s.step()) return {};
    const std::int64_t supplier = s.integer(0);
    // A blocked chat stays blocked when the member contacts the same supplier again.
    db.run(
        "INSERT INTO chats (member, supplier, blocked) VALUES (?, ?, 0) "
        "ON CONFLICT (member) DO UPDATE SET blocked = CASE WHEN supplier = excluded.supplier "
        "THEN blocked ELSE 0 END, supplier = excluded.supplier",
        member, supplier);
    return "QFND" + field(s.text(1));
}

std::string Answers::chatTranscript(Db& db, std::int64_t member) {
    Stmt c(db,
           "SELECT c.supplier, c.blocked, s.email, s.name FROM chats c "
           "JOIN suppliers s ON s.id = c.supplier WHERE c.member = ?");
    c.bind(member);
    if (!c.step()) return {};
    std::string out =
        field(c.text(2)) + field("Chat: " + c.text(3)) + field(c.integer(1) ? "Blocked" : "Open");
    std::vector<std::string> pairs;
    Stmt l(db,
           "SELECT from_member, text FROM chat_lines WHERE member = ? AND supplier = ? "
           "ORDER BY id DESC LIMIT ?");
    l.bind(member).bind(c.integer(0)).bind(std::int64_t{kMaxPairs});
    // "vervolg" marks the member's own lines, "antwoord" the supplier's.
    while (l.step())
        pairs.push_back(field(l.integer(0) ? "vervolg" : "antwoord") + field(l.text(1)));
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) out += *it;
    return out;
}

std::string Answers::newQuestion(Db& db, std::int64_t member, const Params& params) {
    const auto vra = param(params, "VRA");
    const auto det = param(params, "DET");
    const auto cat = param(params, "CAT");
    const auto subc = param(params, "SUBC");
    if (!vra || !det || !cat || !subc) return {};
    if (vra->empty() || vra->size() > kMaxQuestion) return {};
    if (cat->size() != 3 || subc->size() != 3 || (*cat)[0] != (*subc)[0]) return {};
    if (!db.integer("SELECT 1 FROM categories WHERE substr(code, 1, 3) = ?",
                    std::string_view(*cat)) ||
        !db.integer("SELECT 1 FROM subcategories WHERE substr(code, 1, 3) = ?",
                    std::string_view(*subc)))
        return {};
    const QuestionDetails d = parseDetails(*det);
    if (d.details.size() > kMaxDetails || d.place.size() > kMaxPlace) return {};
    if (db.integer("SELECT COUNT(*) FROM questions WHERE member = ?", member).value_or(0) >=
        kMaxRecords)
        return {};
    db.run(
        "INSERT INTO questions (member, created, text, details, category, subcategory, place, "
        "vacancy, lang) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        member, now(), std::string_view(*vra), std::string_view(d.details), std::string_view(*cat),
        std::string_view(*subc), std::string_view(d.place), std::int64_t{d.vacancy ? 1 : 0},
        std::int64_t{d.language == 0 ? 1 : d.language});
    touch(db, member);
    return "OK";
}

// ---- /qova_ctrl.php, /qova_chkl.php ---------------------------------------------------

std::string Answers::ctrl(Db& db, const std::string& code, const Params& params) {
    if (code != "05") return {};
    return catalogue(db, params);
}

std::string Answers::catalogue(Db& db, const Params& params) {
    const auto lng = param(params, "LNG");
    if (!lng || lng->size() != 1 || (*lng)[0] < '1' || (*lng)[0] > '4') return {};
    const std::int64_t lang = (*lng)[0] - '0';
    std::string out = "MAX<br>";
    int count = 0;
    if (params.count("SU") == 0) {
        Stmt s(db, "SELECT code, name FROM categories WHERE lang = ? ORDER BY code");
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
    Stmt c(db, "SELECT name FROM categories WHERE substr(code, 1, 1) = ? AND lang = ?");
    c.bind(std::string_view(*su)).bind(lang);
    if (!c.step()) return {};
    const std::string categoryName = c.text(0);
    Stmt s(db,
           "SELECT code, name FROM subcategories WHERE substr(code, 1, 1) = ? AND lang = ? "
           "ORDER BY code");
    s.bind(std::string_view(*su)).bind(lang);
    while (s.step()) {
        out += s.text(0) + categoryName + " " + s.text(1) + "<br>";
        ++count;
    }
    return out + "QCNT" + std::to_string(count);
}

std::string Answers::chkl(Db& db, const std::string& code, const Params& params) {
    if (code != "01") return {};
    const auto member = memberKey(db, idParam(params, "ID_LV"));
    if (!member) return {};
    const std::int64_t before = now() - kOldAfter;
    db.run("DELETE FROM questions WHERE member = ? AND created < ?", *member, before);
    const bool removed = db.changes() > 0;
    db.run("DELETE FROM chat_lines WHERE member = ? AND created < ?", *member, before);
    if (removed) touch(db, *member);
    return "OK";
}

}  // namespace qova::service
