/*
 * Makes an administrator's changes in the store that the Answers class serves to clients: members,
 * supplier reactions, pending messages, chat blocks, identifications and the version text. An
 * operation on an existing member first turns the client id into the member's key, inside the same
 * write transaction that makes the change. Refusals come back as an empty optional or false, with
 * no row changed. Where the member's question list or message is affected, touch follows the
 * write, because Answers tells from the member's change token whether its kept list still holds.
 */
#include "service/administration.h"

#include <algorithm>

#include "service/limits.h"

namespace qova::service {

Administration::Administration(Store& store, Clock clock)
    : store_(store), clock_(std::move(clock)) {}

// Takes the member with the lowest key, so repeated calls agree while that member exists. With no
// members the result has id 0, which giveNewId never assigns, and an empty login.
MemberLogin Administration::demoMember() {
    return store_.read([](Db& db) -> MemberLogin {
        Stmt s(db, "SELECT client_id, login FROM members ORDER BY key LIMIT 1");
        if (!s.step()) return {};
        return {s.integer(0), s.text(1)};
    });
}

std::optional<MemberLogin> Administration::addMember(std::string_view name) {
    // An empty name is accepted; Answers::conversation then shows "QOVA" instead.
    if (name.size() > kMaxListItem) return std::nullopt;
    return guarded("new member", std::optional<MemberLogin>(), [&] {
        return store_.write([&](Db& db) -> std::optional<MemberLogin> {
            const auto id = freeMemberId(db);
            if (!id) return std::nullopt;
            // The login code is the member's password: random, not made from the id.
            std::string login = randomLoginCode();
            // Answers looks a member up by login alone, so two members must not share one. Check
            // and insert run in one write transaction.
            while (db.integer("SELECT 1 FROM members WHERE login = ?", std::string_view(login)))
                login = randomLoginCode();
            db.run("INSERT INTO members (client_id, login, name) VALUES (?, ?, ?)", *id,
                   std::string_view(login), name);
            return MemberLogin{*id, login};
        });
    });
}

std::optional<std::int64_t> Administration::addReaction(std::int64_t memberId,
                                                        std::optional<std::int64_t> question,
                                                        std::optional<std::int64_t> supplier,
                                                        std::string_view text, const Offer& offer) {
    if (text.empty() || text.size() > kMaxMessage) return std::nullopt;
    // Offer fields may be empty; only their length is limited.
    for (const std::string* f : {&offer.subscription, &offer.total, &offer.vat, &offer.payment,
                                 &offer.days, &offer.delivery})
        if (f->size() > kMaxListItem) return std::nullopt;
    return guarded("new reaction", std::optional<std::int64_t>(), [&] {
        return store_.write([&](Db& db) -> std::optional<std::int64_t> {
            const auto member = memberKey(db, memberId);
            if (!member) return std::nullopt;
            // A given number must belong to this member, so a reaction cannot land on someone
            // else's question.
            const auto number =
                question
                    ? db.integer("SELECT number FROM questions WHERE number = ? AND member = ?",
                                 *question, *member)
                    : db.integer("SELECT max(number) FROM questions WHERE member = ?", *member);
            if (!number) return std::nullopt;
            // A supplier that is given must exist. Otherwise one from the question's category is
            // taken, and if that category has none, the supplier with the lowest id.
            const auto from =
                supplier ? db.integer("SELECT id FROM suppliers WHERE id = ?", *supplier)
                         : db.integer(
                               "SELECT coalesce((SELECT s.id FROM suppliers s JOIN questions q "
                               "ON q.category = s.category WHERE q.number = ?), min(id)) "
                               "FROM suppliers",
                               *number);
            if (!from) return std::nullopt;
            // The total alone decides whether there is an offer. With days filled in but no total
            // the state is "none": Answers then sends the offer fields blank, and the client can
            // neither accept nor delete it.
            const bool hasOffer = !offer.total.empty();
            db.run(
                "INSERT INTO reactions (question, supplier, created, text, offer_subscription, "
                "offer_total, offer_vat, offer_payment, offer_days, offer_delivery, "
                "offer_state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                *number, *from, timeNow(clock_), text, std::string_view(offer.subscription),
                std::string_view(offer.total), std::string_view(offer.vat),
                std::string_view(offer.payment), std::string_view(offer.days),
                std::string_view(offer.delivery), std::string_view(hasOffer ? "open" : "none"));
            const std::int64_t id = db.lastInsertId();
            touch(db, *member);
            return id;
        });
    });
}

bool Administration::postMessage(std::int64_t memberId, MessageKind kind, std::string_view text) {
    if (text.empty() || text.size() > kMaxMessage) return false;
    const char* k = kind == MessageKind::Ends          ? "QC1Q"
                    : kind == MessageKind::Disconnects ? "QC2Q"
                                                       : "plain";
    return guarded("message", false, [&] {
        return store_.write([&](Db& db) {
            const auto member = memberKey(db, memberId);
            if (!member) return false;
            // A member has room for one message, so this replaces a pending one. The poll count
            // restarts because Answers::changePoll drops the two QC kinds at the second poll,
            // while a plain message stays until the client acknowledges it.
            db.run(
                "UPDATE members SET message = ?, message_kind = ?, message_polls = 0 "
                "WHERE key = ?",
                text, std::string_view(k), *member);
            touch(db, *member);
            return true;
        });
    });
}

bool Administration::blockChat(std::int64_t memberId) {
    return guarded("chat block", false, [&] {
        return store_.write([&](Db& db) {
            const auto member = memberKey(db, memberId);
            if (!member) return false;
            db.run("UPDATE chats SET blocked = 1 WHERE member = ?", *member);
            // Counts matched rows: true also for a chat already blocked, false when the member has
            // no chat.
            return db.changes() > 0;
        });
    });
}

std::optional<std::int64_t> Administration::giveNewId(std::int64_t memberId,
                                                      std::optional<std::int64_t> newId) {
    return guarded("new identification", std::optional<std::int64_t>(), [&] {
        return store_.write([&](Db& db) -> std::optional<std::int64_t> {
            const auto member = memberKey(db, memberId);
            if (!member) return std::nullopt;
            const auto next = newId ? newId : freeMemberId(db);
            // An id that was ever used is not handed out again.
            if (!next || *next < 1 || *next > kMaxId) return std::nullopt;
            // The member's present id is still in members here, so moving to the same id is
            // refused too.
            if (db.integer("SELECT 1 FROM members WHERE client_id = ?", *next) ||
                db.integer("SELECT 1 FROM id_moves WHERE old_id = ?", *next))
                return std::nullopt;
            // Questions and chats refer to the key, so they stay with the member.
            db.run("UPDATE members SET client_id = ? WHERE key = ?", *next, *member);
            // Keeps every old id one step from the present one, as Answers follows a single move.
            // After 5 to 8, a move from 8 to 12 turns the first row into 5 to 12, then adds 8 to
            // 12.
            db.run("UPDATE id_moves SET new_id = ? WHERE new_id = ?", *next, memberId);
            db.run("INSERT INTO id_moves (old_id, new_id) VALUES (?, ?)", memberId, *next);
            touch(db, *member);
            return next;
        });
    });
}

bool Administration::setVersion(std::string_view version) {
    if (version.empty() || version.size() > kMaxVersion) return false;
    return guarded("version", false, [&] {
        return store_.write([&](Db& db) {
            // Until this row exists, Answers reports "1.06".
            db.run("INSERT OR REPLACE INTO settings (key, value) VALUES ('version', ?)", version);
            return true;
        });
    });
}

std::string Administration::dump() {
    return store_.read([](Db& db) {
        std::string out;
        // A new table appears in the dump only once it is named here. The members rows include
        // login codes, which serve as passwords.
        for (const char* table :
             {"settings", "members", "id_moves", "categories", "subcategories", "places",
              "suppliers", "questions", "reactions", "thread", "chats", "chat_lines"}) {
            out += std::string("# ") + table + "\n";
            // Sorting by position needs at least two columns in each table.
            Stmt s(db, std::string("SELECT * FROM ") + table + " ORDER BY 1, 2");
            while (s.step()) {
                for (int i = 0; i < s.columnCount(); ++i) out += (i ? "|" : "") + s.text(i);
                out += "\n";
            }
        }
        return out;
    });
}

}  // namespace qova::service
