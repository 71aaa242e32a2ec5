/*
 * Plays the suppliers' side of the demo by writing canned answers to questions, follow-ups and
 * chat lines that have waited long enough. A pass takes the time once, gathers the due rows of all
 * three kinds, then inserts the answers and flags each row it has dealt with. Nothing is
 * remembered in the object between passes: the simulated and answered columns alone tell what is
 * still waiting.
 */
#include "service/demo_suppliers.h"

#include <string_view>
#include <vector>

#include "service/limits.h"

namespace qova::service {
namespace {

// The demo suppliers answer after this many seconds.
constexpr std::int64_t kSimulatedDelay = 2;

// This table and the next are both looked up by the question's language, so they must list the
// languages in the same order. Accented letters are single Windows-1252 bytes; a hex escape also
// swallows any hex digits after it, so one followed by a letter from a to f needs the literal
// split.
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

DemoSuppliers::DemoSuppliers(Store& store, Clock clock) : store_(store), clock_(std::move(clock)) {}

void DemoSuppliers::simulate() {
    // A pass that fails changes nothing; the next pass tries again.
    guarded("demo suppliers", false, [&] {
        return store_.write([&](Db& db) {
            const std::int64_t t = timeNow(clock_);
            // With t at 100, due is 98: a row created at 98 is answered now, one created at 99
            // waits for a later pass.
            const std::int64_t due = t - kSimulatedDelay;
            // Rows are gathered first and changed afterwards, so no query walks a table that
            // is being written.
            struct Row {
                std::int64_t a, b, c, d;
            };
            // Each query given to this helper needs one placeholder, for due, and four integer
            // columns. Its Stmt ends on return, so the read is over before the first write.
            auto rows = [&](const char* sql) {
                std::vector<Row> out;
                Stmt s(db, sql);
                s.bind(due);
                while (s.step())
                    out.push_back({s.integer(0), s.integer(1), s.integer(2), s.integer(3)});
                return out;
            };
            // The columns are number, member, language and supplier. A category without a supplier
            // of its own falls to the supplier with the lowest id.
            const auto questions = rows(
                "SELECT q.number, q.member, q.lang, coalesce((SELECT s.id FROM suppliers s "
                "WHERE s.category = q.category), (SELECT min(id) FROM suppliers)) "
                "FROM questions q WHERE q.simulated = 0 AND q.created <= ?");
            // Testing from_member keeps the pass from answering the replies it inserts itself. Two
            // waiting entries under one reaction get a reply each.
            const auto followUps = rows(
                "SELECT t.id, t.reaction, q.member, q.lang FROM thread t "
                "JOIN reactions r ON r.id = t.reaction JOIN questions q ON q.number = r.question "
                "WHERE t.from_member = 1 AND t.answered = 0 AND t.created <= ?");
            // The constant 0 only fills the fourth column, as chat has one text for every
            // language. Lines in a blocked chat stay unanswered and unmarked, so they become due
            // again if the block is lifted.
            const auto chatLines = rows(
                "SELECT l.id, l.member, l.supplier, 0 FROM chat_lines l JOIN chats c "
                "ON c.member = l.member AND c.supplier = l.supplier AND c.blocked = 0 "
                "WHERE l.from_member = 1 AND l.answered = 0 AND l.created <= ?");

            for (const Row& q : questions) {
                db.run(
                    "INSERT INTO reactions (question, supplier, created, text, offer_subscription, "
                    "offer_total, offer_vat, offer_payment, offer_days, offer_delivery, "
                    "offer_state) "
                    "VALUES (?, ?, ?, ?, '-', 'EUR 250,00', 'EUR 43,39', '30', '7', 'Post', "
                    "'open')",
                    q.a, q.d, t, std::string_view(byLanguage(int(q.c), kSimulatedReaction)));
                // Without this mark the next pass would add a second reaction to the same
                // question.
                db.run("UPDATE questions SET simulated = 1 WHERE number = ?", q.a);
                touch(db, q.b);
            }
            for (const Row& f : followUps) {
                db.run(
                    "INSERT INTO thread (reaction, created, from_member, text) VALUES (?, ?, 0, ?)",
                    f.b, t, std::string_view(byLanguage(int(f.d), kSimulatedFollowUp)));
                db.run("UPDATE thread SET answered = 1 WHERE id = ?", f.a);
                db.run("UPDATE reactions SET seen = 0 WHERE id = ?", f.b);
                touch(db, f.c);
            }
            for (const Row& c : chatLines) {
                db.run(
                    "INSERT INTO chat_lines (member, supplier, created, from_member, text) "
                    "VALUES (?, ?, ?, 0, ?)",
                    c.b, c.c, t, std::string_view(kSimulatedChat));
                db.run("UPDATE chat_lines SET answered = 1 WHERE id = ?", c.a);
            }
            return true;
        });
    });
}

}  // namespace qova::service
