#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qova {

// A stored field's text, read like a std::string. The question answer's fields are views
// into the answer, which the store holds once (a 257 x 257 member's answer has 330,000
// fields); text written by anyone else, and every copy, has its own bytes.
class StoreText {
  public:
    StoreText() = default;
    explicit StoreText(std::string_view text) { own(text); }
    StoreText(const StoreText& other) { own(other.view()); }
    StoreText(StoreText&& other) noexcept : p_(other.p_), n_(other.n_), owned_(other.owned_) {
        other.p_ = "";
        other.n_ = 0;
        other.owned_ = false;
    }
    StoreText& operator=(const StoreText& other) {
        if (this != &other) *this = other.view();
        return *this;
    }
    StoreText& operator=(StoreText&& other) noexcept {
        if (this != &other) {
            release();
            p_ = other.p_;
            n_ = other.n_;
            owned_ = other.owned_;
            other.p_ = "";
            other.n_ = 0;
            other.owned_ = false;
        }
        return *this;
    }
    StoreText& operator=(std::string_view text) {
        // The same length again (the same member's answer, fetched anew) is written in place.
        if (owned_ && text.size() == n_) {
            if (n_ != 0) std::memcpy(const_cast<char*>(p_), text.data(), n_);
            return *this;
        }
        release();
        own(text);
        return *this;
    }
    ~StoreText() { release(); }

    // The store's own writes: a view into text that outlives the field (the held answer, or
    // a constant).
    void setView(const char* p, std::size_t n) {
        release();
        p_ = p;
        n_ = static_cast<std::uint32_t>(n);
    }
    bool viewsInto(const char* begin, const char* end) const {
        return !owned_ && n_ != 0 && p_ >= begin && p_ < end;
    }
    // A view becomes text of its own (before the answer it looks into goes).
    void settle() {
        if (!owned_ && n_ != 0) own(view());
    }

    std::string_view view() const { return {p_, n_}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(p_, n_); }
    std::string str() const { return std::string(p_, n_); }
    const char* data() const { return p_; }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    void clear() {
        release();
        p_ = "";
        n_ = 0;
    }

    friend bool operator==(const StoreText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const StoreText& a, const StoreText& b) { return a.view() == b.view(); }
    friend std::string operator+(std::string a, const StoreText& b) {
        a.append(b.p_, b.n_);
        return a;
    }
    friend std::string operator+(const StoreText& a, std::string_view b) {
        std::string s;
        s.reserve(a.n_ + b.size());
        s.append(a.p_, a.n_);
        s.append(b);
        return s;
    }
    friend std::string operator+(const StoreText& a, const StoreText& b) { return a + b.view(); }

  private:
    void own(std::string_view text) {
        if (text.empty()) {
            p_ = "";
            n_ = 0;
            owned_ = false;
            return;
        }
        char* bytes = new char[text.size()];
        std::memcpy(bytes, text.data(), text.size());
        p_ = bytes;
        n_ = static_cast<std::uint32_t>(text.size());
        owned_ = true;
    }
    void release() {
        if (owned_) delete[] p_;
        owned_ = false;
    }

    const char* p_ = "";
    std::uint32_t n_ = 0;
    bool owned_ = false;
};

struct StoredQuestion {
    StoreText QuestionTime;
    StoreText QuestionNumber;
    StoreText QuestionText;
    StoreText QuestionDetails;
    StoreText QuestionField5;
    StoreText QuestionField6;
    StoreText QuestionHasNew;
};

struct StoredReaction {
    StoreText ReactionId;  // empty marks a free slot
    StoreText ReactionTime;
    StoreText ReactionFlag;
    StoreText ReactionField4;
    StoreText ReactionField5;
};

// The member's questions and the suppliers' reactions: 257 questions, 257 reactions each.
// Reaction rows are allocated when first written, so an idle client with few reactions
// holds little; a row never written reads as a free slot.
class QuestionStore {
  public:
    static constexpr int kQuestions = 257;
    static constexpr int kReactions = 257;

    static bool validQuestion(int q) { return q >= 0 && q < kQuestions; }
    static bool validReaction(int r) { return r >= 0 && r < kReactions; }

    // Out-of-range indices read as an empty entry and writes to them go nowhere.
    const StoredQuestion& question(int q) const;
    StoredQuestion& question(int q);
    const StoredReaction& reaction(int q, int r) const;
    // Inline for the question answer, which writes up to 66,000 reactions in one go.
    StoredReaction& reaction(int q, int r) {
        if (validQuestion(q) && validReaction(r)) {
            Row& row = rows_[static_cast<std::size_t>(q)];
            if (static_cast<std::size_t>(r) < row.entries.size()) return settled(row, r);
        }
        return growTo(q, r);
    }

    // The reactions of a question are the slots before its first free one.
    int reactionCount(int q) const;

    // Empties every ReactionId; the other fields keep their text.
    void clearReactionIds();

    // The question answer's reading: the store holds `answer` from now on, and the fields
    // the reading writes are views into it. Returns the answer held before, whose views
    // `settleAnswer` turns into text of their own once the reading is done.
    std::shared_ptr<const std::string> holdAnswer(std::shared_ptr<const std::string> answer);
    void settleAnswer(std::shared_ptr<const std::string> previous);

  private:
    // The reactions of one question, and for each slot the clearing it has seen: the
    // clearing empties an id only when its slot is next looked at, so the client's clearing
    // before every question fetch costs no pass over all the slots.
    struct Row {
        std::vector<StoredReaction> entries;
        std::vector<std::uint32_t> clearing;
    };

    StoredReaction& growTo(int q, int r);
    StoredReaction& settled(Row& row, int r) const {
        const auto i = static_cast<std::size_t>(r);
        if (row.clearing[i] != clearing_) {
            row.clearing[i] = clearing_;
            row.entries[i].ReactionId.clear();
        }
        return row.entries[i];
    }

    std::array<StoredQuestion, kQuestions> questions_{};
    // Mutable for the const readers, which settle a slot's pending clearing.
    mutable std::array<Row, kQuestions> rows_{};
    std::uint32_t clearing_ = 0;
    std::shared_ptr<const std::string> answer_;
    StoredQuestion scratchQuestion_;
    StoredReaction scratchReaction_;
};

}  // namespace qova
