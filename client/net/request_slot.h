#pragma once

#include <string>
#include <utility>

namespace qova {

// An answer of the service and whether it came whole: the request was sent and its transfer
// ended normally. Part of an answer (a reset, a limit, a time-out) reads as no answer, so that
// no reader shows, stores, acknowledges or compares what was cut: text() is empty unless the
// answer came whole. The bytes that did come stay in received() for the two places that show
// an answer raw, whatever it is: the activity log and the direct address panel.
class Answer {
  public:
    Answer() = default;
    Answer(std::string received, bool whole) : bytes_(std::move(received)), whole_(whole) {}

    // The answer to act on: its text when it came whole, else empty.
    const std::string& text() const { return whole_ ? bytes_ : nothing(); }
    bool whole() const { return whole_; }
    // Every byte that came, whole or cut; for showing raw only.
    const std::string& received() const { return bytes_; }

    // The bytes stay for the raw views, but they are no answer to the request now made
    // (nothing was sent, or the request was refused).
    void outdate() { whole_ = false; }
    void clear() {
        bytes_.clear();
        whole_ = false;
    }

  private:
    static const std::string& nothing() {
        static const std::string empty;
        return empty;
    }

    std::string bytes_;
    bool whole_ = false;
};

// The request being made and its answer: one at a time, filled by requests::prepare and
// the fetch, read by the window that asked.
struct RequestSlot {
    std::string RequestQuery;
    std::string RequestUrl;
    Answer ResponseText;
    std::string CurrentAction;
};

}  // namespace qova
