/*
 * Turns request text into values and prepares stored text for answers. Outgoing field text takes
 * one of two routes, a rewriting one or a straight copy, and both must give the same bytes. Ids
 * and lists are refused whole on a mismatch, while question details and administrator text fall
 * back to the input as it stands.
 */
#include "service/text.h"

#include <QStringDecoder>
#include <algorithm>
#include <ctime>

#include "shared/cp1252.h"

namespace qova::service {
namespace {

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so the loop ends even if `to` contains `from`.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string safeText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '[') c = '(';
        if (c == ']') c = ')';
    }
    replaceAll(out, "<br>", "<br >");
    replaceAll(out, "QEND", "Qend");
    replaceAll(out, "QETE", "Qete");
    return out;
}

std::string field(std::string_view text) {
    return "[" + safeText(text) + "]";
}

void appendField(std::string& out, std::string_view text) {
    // Every change safeText makes starts at one of these characters; one look per byte.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        // A new replacement in safeText that starts with another character must be added here, or
        // such text would be copied unchanged.
        return c == '[' || c == ']' || c == '<' || c == 'Q';
    });
    if (!plain) {
        out += field(text);
        return;
    }
    out += '[';
    out += text;
    out += ']';
}

std::optional<std::int64_t> parseId(std::string_view text) {
    // Eight digits at most keep the value far from overflow. Leading zeros count towards the
    // length, so "007" gives 7.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value == 0) return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> parseList(std::string_view text, std::size_t count) {
    if (text.size() < 2 || text.front() != '<' || text.back() != '>') return std::nullopt;
    const std::string_view inner = text.substr(1, text.size() - 2);
    std::vector<std::string> items;
    std::size_t start = 0;
    // For "<a><b>" the inner text is "a><b": the separator at 1 ends "a" and the next item starts
    // at 3. One item at least is stored, so "<>" holds one empty item.
    while (true) {
        const std::size_t sep = inner.find("><", start);
        if (sep == std::string_view::npos) {
            items.emplace_back(inner.substr(start));
            break;
        }
        items.emplace_back(inner.substr(start, sep - start));
        start = sep + 2;
    }
    if (items.size() != count) return std::nullopt;
    return items;
}

std::string formatTime(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d-%m-%Y %H:%M", &tm);
    return buf;
}

QuestionDetails parseDetails(std::string_view det) {
    QuestionDetails out;
    // The marks stand at the end; the details the member typed may contain "*QL" too, so
    // the last occurrence that is followed by a well-formed tail counts.
    for (std::size_t at = det.rfind("*QL"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : det.rfind("*QL", at - 1)) {
        if (at + 5 > det.size() || !isDigit(det[at + 3]) || !isDigit(det[at + 4])) continue;
        std::string_view tail = det.substr(at + 5);
        bool vacancy = false;
        // Cut off before the place is read, since the place has no end mark and would swallow it.
        if (tail.size() >= 3 && tail.substr(tail.size() - 3) == "*QV") {
            vacancy = true;
            tail.remove_suffix(3);
        }
        std::string place;
        if (tail.substr(0, 3) == "*QP") {
            place = std::string(tail.substr(3));
        } else if (!tail.empty()) {
            continue;
        }
        // "Text*QL12*QPParis*QV" gives details "Text", language 12 - 10 = 2, place "Paris" and
        // vacancy true. With 15 the language is 0, but the marks are still removed.
        const int lng = (det[at + 3] - '0') * 10 + (det[at + 4] - '0') - 10;
        out.details = std::string(det.substr(0, at));
        out.language = lng >= 1 && lng <= 4 ? lng : 0;
        out.place = std::move(place);
        out.vacancy = vacancy;
        return out;
    }
    out.details = std::string(det);
    return out;
}

std::string adminText(std::string_view text) {
    // Stateless, so that a trailing byte that could begin a sequence counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() must be asked after it.
    const QString decoded = decoder.decode(QByteArrayView(text.data(), text.size()));
    if (decoder.hasError()) return std::string(text);
    return toCp1252(decoded);
}

}  // namespace qova::service
