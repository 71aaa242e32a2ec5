#pragma once

class QWidget;

namespace qova {

struct ClientContext;

// What the client knows of a storing request (a new question, a follow-up, a chat line, an
// acceptance, a deletion, an upload) once it was sent. Only a whole answer confirms it; when
// the answer broke off, what was sent may or may not be stored, and the client reads again
// what the service holds instead of sending it a second time.
enum class Arrival {
    Confirmed,   // its answer came whole
    Arrived,     // the answer broke off; reading again shows it stored
    NotArrived,  // the answer broke off; reading again shows it not stored
    Unknown,     // neither the answer nor the reading again came whole
};

// After an answer that broke off: whether the reading again came whole and shows what was
// sent.
constexpr Arrival checkedArrival(bool readWhole, bool found) {
    if (!readWhole) return Arrival::Unknown;
    return found ? Arrival::Arrived : Arrival::NotArrived;
}

// Whether the window goes on as after a normal send (the box emptied, the form closed);
// otherwise what the member typed or chose stays for sending again.
constexpr bool stored(Arrival arrival) {
    return arrival == Arrival::Confirmed || arrival == Arrival::Arrived;
}

// The language texts of the three outcomes of a check.
inline constexpr int kArrivedText = 46;
inline constexpr int kNotArrivedText = 47;
inline constexpr int kUnknownArrivalText = 49;
// An acceptance of an offer cannot be checked: its own text asks for Confirm again.
inline constexpr int kAcceptanceUnconfirmedText = 53;

// Tells the member what became of a send whose answer broke off, in a message box over
// `owner`; a confirmed send needs no word. `unknownText` names the text for a check that
// could not be made, where a request has a better one than the common text.
void tellArrival(ClientContext& ctx, Arrival arrival, QWidget* owner = nullptr,
                 int unknownText = kUnknownArrivalText);

}  // namespace qova
