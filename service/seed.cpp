/*
 * Fills a database without members with a small, linked set of demo data, all in one transaction.
 * Fixed tables give the catalogue, places and suppliers; small insert helpers add members,
 * questions and reactions and return the new row's number, which the next rows refer to. Parents
 * must therefore be inserted before their children. Times are counted back from the caller's
 * clock, so the data has the same age whenever the seeding runs.
 */
#include "service/seed.h"

#include <string>

#include "service/db.h"
#include "service/store.h"

namespace qova::service {

namespace {

// One catalogue entry. The place in names is the stored language number less one, so a new
// language needs a longer array, a name in every row and a higher bound in both seeding loops.
struct Named {
    const char* code;
    const char* names[4];  // English, Dutch, German, French; Windows-1252 bytes
};

// Codes: a letter, two digits and "1". A category is letter "00" "1"; its subcategories
// share its letter, so the client's first-letter request finds them.
const Named kCategories[] = {
    {"A001", {"Computers", "Computers", "Computer", "Informatique"}},
    {"B001", {"Building", "Bouw", "Bauwesen", "B\xE2timent"}},
    {"C001", {"Cars", "Auto's", "Autos", "Automobiles"}},
    {"D001", {"Jobs", "Vacatures", "Stellen", "Emplois"}},
    {"E001", {"Travel", "Reizen", "Reisen", "Voyages"}},
};

// Questions and suppliers refer to these by the first three characters only: "A011" is held there
// as "A01". Two entries in one table must therefore differ within those three.
const Named kSubcategories[] = {
    {"A011", {"Laptops", "Laptops", "Laptops", "Portables"}},
    {"A021", {"Printers", "Printers", "Drucker", "Imprimantes"}},
    {"A031", {"Software", "Software", "Software", "Logiciels"}},
    {"B011", {"Roofing", "Dakwerk", "Dachdecker", "Toiture"}},
    {"B021", {"Plumbing", "Loodgieter", "Sanit\xE4r", "Plomberie"}},
    {"B031", {"Painting", "Schilderwerk", "Malerarbeiten", "Peinture"}},
    {"C011", {"New cars", "Nieuwe auto's", "Neuwagen", "Voitures neuves"}},
    {"C021", {"Used cars", "Occasions", "Gebrauchtwagen", "Occasions"}},
    {"C031", {"Repairs", "Reparatie", "Reparatur", "R\xE9paration"}},
    {"D011", {"IT", "ICT", "IT", "Informatique"}},
    {"D021", {"Sales", "Verkoop", "Verkauf", "Vente"}},
    {"D031", {"Engineering", "Techniek", "Technik", "Ing\xE9nierie"}},
    {"E011", {"Flights", "Vluchten", "Fl\xFCge", "Vols"}},
    {"E021", {"Hotels", "Hotels", "Hotels", "H\xF4tels"}},
    {"E031", {"Car hire", "Autoverhuur", "Mietwagen", "Location de voitures"}},
};

// Written as Windows-1252 bytes like the names above, so an accented letter is one byte.
const char* const kPlaces[] = {
    "Amsterdam", "Antwerpen", "Breda",    "Brussel",    "Den Haag",  "Eindhoven",
    "Groningen", "K\xF6ln",   "Li\xE8ge", "Maastricht", "Rotterdam", "Utrecht",
};

// One row of the suppliers table, except for its id, which the database gives. The columns take no
// NULL, so an unknown field is an empty string.
struct Supplier {
    const char* category;
    const char* name;
    const char* street;
    const char* number;
    const char* zip;
    const char* city;
    const char* country;
    const char* tel;
    const char* fax;
    const char* email;
    const char* homepage;
};

// The order matters: in a new table the rows get the ids 1 to 5, and the reactions seeded below
// name their supplier by that number. Add new rows at the end. Some strings are split after an
// escape because a hex escape takes in every hex digit that follows: "\xDF" directly followed by
// "e" would be read as one number too large for a char.
const Supplier kSuppliers[] = {
    {"A00", "Van Dijk Computers", "Stationsstraat", "12", "3511 AB", "Utrecht", "Nederland",
     "030-1234567", "030-1234568", "info@vandijk-computers.example",
     "www.vandijk-computers.example"},
    {"B00", "Bouwbedrijf De Vries", "Industrieweg", "4", "4811 CD", "Breda", "Nederland",
     "076-5551234", "076-5551235", "offerte@devries-bouw.example", "www.devries-bouw.example"},
    {"C00", "M\xFCller Autohaus GmbH",
     "Aachener Stra\xDF"
     "e",
     "210", "50931", "K\xF6ln", "Deutschland", "0221-998877", "0221-998878",
     "verkauf@mueller-autohaus.example", "www.mueller-autohaus.example"},
    {"D00",
     "R\xE9"
     "seau Emploi Dubois",
     "Rue Saint-Gilles", "33", "4000", "Li\xE8ge", "Belgique", "04-2223344", "04-2223345",
     "contact@dubois-emploi.example", ""},
    {"E00", "Hotel Zonneveld", "Boulevard", "1", "2202 AA", "Noordwijk", "Nederland", "071-3612345",
     "071-3612346", "boeken@zonneveld.example", "www.zonneveld.example"},
};

// Adds a member under the given client id, which must still be free because the column is UNIQUE.
// The login code is random even when the ids are fixed, so it has to be read back from the store.
std::int64_t addMember(Db& db, std::int64_t clientId, const char* name, const char* address,
                       const char* zip, const char* place, const char* email, const char* gsm,
                       const char* phone) {
    db.run(
        "INSERT INTO members (client_id, login, name, address, zip, place, email, gsm, phone) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        clientId, std::string_view(randomLoginCode()), std::string_view(name),
        std::string_view(address), std::string_view(zip), std::string_view(place),
        std::string_view(email), std::string_view(gsm), std::string_view(phone));
    // This is the row's key, which questions.member refers to, and not the client id.
    return db.lastInsertId();
}

// Takes the member's row key, three-character category codes and a language numbered as in the
// catalogue (2 is Dutch, 4 French). The row is stored with simulated = 1, which keeps it out of
// the questions_to_simulate index, as that holds only rows with 0.
std::int64_t addQuestion(Db& db, std::int64_t member, std::int64_t created, const char* text,
                         const char* details, const char* cat, const char* subc, const char* place,
                         int vacancy, int lang) {
    db.run(
        "INSERT INTO questions (member, created, text, details, category, subcategory, place, "
        "vacancy, lang, simulated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
        member, created, std::string_view(text), std::string_view(details), std::string_view(cat),
        std::string_view(subc), std::string_view(place), std::int64_t{vacancy}, std::int64_t{lang});
    return db.lastInsertId();
}

// The terms of an offer, all kept as display text: nothing here computes with the amounts or the
// days.
struct Offer {
    const char* subscription;
    const char* total;
    const char* vat;
    const char* payment;
    const char* days;
    const char* delivery;
};

// Adds a supplier's reaction to a question. A null offer means a plain text reaction.
std::int64_t addReaction(Db& db, std::int64_t question, std::int64_t supplier, std::int64_t created,
                         int seen, const char* text, const Offer* offer) {
    if (offer) {
        db.run(
            "INSERT INTO reactions (question, supplier, created, seen, text, offer_subscription,"
            " offer_total, offer_vat, offer_payment, offer_days, offer_delivery, offer_state)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'open')",
            question, supplier, created, std::int64_t{seen}, std::string_view(text),
            std::string_view(offer->subscription), std::string_view(offer->total),
            std::string_view(offer->vat), std::string_view(offer->payment),
            std::string_view(offer->days), std::string_view(offer->delivery));
    } else {
        // The offer columns left out take their defaults: empty texts and the state 'none' instead
        // of 'open'.
        db.run(
            "INSERT INTO reactions (question, supplier, created, seen, text) "
            "VALUES (?, ?, ?, ?, ?)",
            question, supplier, created, std::int64_t{seen}, std::string_view(text));
    }
    return db.lastInsertId();
}

}  // namespace

void seedIfEmpty(Db& db, std::int64_t now, DemoIds ids) {
    // Looked at inside the transaction, so that two programs starting on one new file
    // do not both fill it.
    Transaction tx(db);
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (db.integer("SELECT COUNT(*) FROM members").value_or(0) > 0) return;

    // The key may already be there, as only the members were checked; a plain INSERT would then
    // fail on the primary key.
    db.run("INSERT OR REPLACE INTO settings (key, value) VALUES ('version', '1.06')");
    // Languages count from 1 and the array from 0: lang 2 stores names[1], the Dutch name. Five
    // categories give 20 rows.
    for (const Named& c : kCategories)
        for (int lang = 1; lang <= 4; ++lang)
            db.run("INSERT INTO categories (code, lang, name) VALUES (?, ?, ?)",
                   std::string_view(c.code), std::int64_t{lang},
                   std::string_view(c.names[lang - 1]));
    for (const Named& c : kSubcategories)
        for (int lang = 1; lang <= 4; ++lang)
            db.run("INSERT INTO subcategories (code, lang, name) VALUES (?, ?, ?)",
                   std::string_view(c.code), std::int64_t{lang},
                   std::string_view(c.names[lang - 1]));
    for (const char* place : kPlaces)
        db.run("INSERT INTO places (name) VALUES (?)", std::string_view(place));
    for (const Supplier& s : kSuppliers)
        db.run(
            "INSERT INTO suppliers (category, name, street, number, zip, city, country, tel, "
            "fax, email, homepage) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            std::string_view(s.category), std::string_view(s.name), std::string_view(s.street),
            std::string_view(s.number), std::string_view(s.zip), std::string_view(s.city),
            std::string_view(s.country), std::string_view(s.tel), std::string_view(s.fax),
            std::string_view(s.email), std::string_view(s.homepage));

    // With random ids the argument is ignored. Each id is picked just before its member is
    // inserted, so the second pick already sees the first member as taken. When no free id is
    // found, the exception leaves before the commit.
    const auto idFor = [&](std::int64_t fixed) {
        if (ids == DemoIds::Fixed) return fixed;
        const auto id = freeMemberId(db);
        if (!id) throw DbError("no free member id for the demo members");
        return *id;
    };
    const std::int64_t demo =
        addMember(db, idFor(kDemoMemberId), "Jan Jansen", "Dorpsstraat 1", "3512 JK", "Utrecht",
                  "jan.jansen@example.org", "06-12345678", "030-7654321");
    const std::int64_t other =
        addMember(db, idFor(kDemoMemberId + 1), "Marie Dupont", "Rue Haute 8", "1000", "Bruxelles",
                  "marie.dupont@example.org", "0470-123456", "02-5123456");

    // In seconds, like the clock: 86400.
    const std::int64_t day = 24 * 3600;
    const std::int64_t laptop =
        addQuestion(db, demo, now - 2 * day, "Laptop voor studie gezocht",
                    "Budget ongeveer 800 euro, scherm van 15 inch.", "A00", "A01", "Utrecht", 0, 2);
    const std::int64_t roof =
        addQuestion(db, demo, now - 5 * day, "Dakgoot vervangen",
                    "Zinken dakgoot, 12 meter, rijtjeshuis.", "B00", "B01", "", 0, 2);
    // The only vacancy among the questions. Its number is not kept, since no reaction refers to
    // it.
    addQuestion(db, demo, now - 3600, "Medewerker ICT-helpdesk",
                "32 uur per week, ervaring met Windows.", "D00", "D01", "", 1, 2);
    const std::int64_t hotel =
        addQuestion(db, other, now - day, "H\xF4tel pour deux nuits",
                    "Chambre double, pr\xE8s de la plage.", "E00", "E02", "", 0, 4);

    // The VAT is the part contained in the total at 21 percent: 789.00 * 21 / 121 = 136.93, and
    // 1450.00 * 21 / 121 = 251.65. Change both figures together.
    const Offer laptopOffer{"Geen", "EUR 789,00", "EUR 136,93", "Vooraf", "7", "Afhalen"};
    const Offer roofOffer{"Geen",          "EUR 1.450,00", "EUR 251,65",
                          "Na oplevering", "14",           "Montage ter plaatse"};
    const Offer hotelOffer{"Aucun",
                           "EUR 240,00",
                           "EUR 21,60",
                           "\xC0 l'arriv\xE9"
                           "e",
                           "-1",
                           "R\xE9servation"};
    // Each reaction is dated after its question: this one is a day old, the question two.
    addReaction(db, laptop, 1, now - day, 0,
                "Wij hebben een 15 inch laptop met 16 GB geheugen voor u op voorraad.",
                &laptopOffer);
    // The id is kept because the two thread messages below belong to this reaction.
    const std::int64_t roofReaction =
        addReaction(db, roof, 2, now - 4 * day, 1, "Wij kunnen de dakgoot volgende week vervangen.",
                    &roofOffer);
    // The member's message is marked as answered, which keeps it out of the thread_unanswered
    // index; the reply stored next comes an hour later.
    db.run(
        "INSERT INTO thread (reaction, created, from_member, text, answered) "
        "VALUES (?, ?, 1, ?, 1)",
        roofReaction, now - 3 * day, std::string_view("Kan het ook op zaterdag?"));
    db.run("INSERT INTO thread (reaction, created, from_member, text) VALUES (?, ?, 0, ?)",
           roofReaction, now - 3 * day + 3600,
           std::string_view("Ja, zaterdag om 9 uur is mogelijk."));
    // Supplier 3 is the car dealer, so this reaction declines and carries no offer.
    addReaction(db, roof, 3, now - 4 * day, 1, "Wij doen geen dakwerk, wel autoreparaties.",
                nullptr);
    addReaction(db, hotel, 5, now - day / 2, 0, "Chambre double libre, vue sur mer.", &hotelOffer);
    // Only now does the data count as stored. A failure before this point leaves no members
    // behind, so the next start seeds again.
    tx.commit();
}

}  // namespace qova::service
