/*
 * Cuts catalogue answers into entries and builds the option marks of a new question. The category
 * and subcategory readers shorten a view of the answer line by line and copy only what they keep,
 * while the place reader moves a position forward through the whole answer. Missing markers lead
 * to a fallback position or a shorter list, not to an error.
 */
#include "client/questions/catalogue.h"

#include "client/questions/answer_reader.h"

namespace qova {
namespace {

constexpr std::string_view kLineEnd = "<br>";

}  // namespace

std::vector<CategoryEntry> readCategoryAnswer(std::string_view answer) {
    std::vector<CategoryEntry> out;
    const std::size_t max = answer.find("MAX");
    // Without "MAX" only two characters are skipped. The size check on the next line is needed
    // because substr throws when its start lies beyond the end.
    std::size_t from = max == std::string_view::npos ? 2 : max + 3;
    std::string_view rest = from < answer.size() ? answer.substr(from) : std::string_view();
    const std::size_t end = rest.find("QCNT");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    // The header line's value is not used; without any line end there is no list.
    const std::size_t header = rest.find(kLineEnd);
    rest = header == std::string_view::npos ? std::string_view() : rest.substr(header + 4);

    while (true) {
        // Only the first line may lack its "<br>": later passes start only when one is left.
        const std::size_t br = rest.find(kLineEnd);
        const std::string_view line = rest.substr(0, br);
        const std::size_t star = line.find('*');
        // A line that cannot give both a name and a code is skipped whole.
        if (star != std::string_view::npos && star >= 5 &&
            out.size() < static_cast<std::size_t>(kMaxCategories)) {
            // In "A001Computers *" the star is at index 14: the name is the 9 characters from
            // index 4, the code the 14 before the star. A star before index 5 would make star - 5
            // wrap around to a huge length.
            out.push_back(
                {std::string(line.substr(4, star - 5)), std::string(line.substr(0, star))});
        }
        if (br == std::string_view::npos) break;
        rest = rest.substr(br + 4);
        // From the second line on, text that lacks its "<br>" is left unread, such as a last line
        // that was cut off.
        if (rest.find(kLineEnd) == std::string_view::npos) break;
    }
    return out;
}

std::vector<SubcategoryEntry> readSubcategoryAnswer(std::string_view answer,
                                                    std::string_view categoryName) {
    std::vector<SubcategoryEntry> out;
    const std::size_t max = answer.find("MAX");
    const std::size_t from = max == std::string_view::npos ? 6 : max + 7;
    std::string_view rest = from < answer.size() ? answer.substr(from) : std::string_view();
    // The repeated name is cut out by length and not compared. With "Computers " (10 characters)
    // nameEnd is 14, so "A011Computers Laptops" becomes "A011" plus "Laptops". A line no longer
    // than nameEnd keeps just its code and gives an empty item.
    const std::size_t nameEnd = categoryName.size() + 4;
    for (std::size_t br = rest.find(kLineEnd); br != std::string_view::npos;
         br = rest.find(kLineEnd)) {
        const std::string_view line = rest.substr(0, br);
        rest = rest.substr(br + 4);
        if (line.empty() || line.find("QCNT") != std::string_view::npos) continue;
        if (out.size() >= static_cast<std::size_t>(kMaxSubcategories)) continue;
        std::string code(line.substr(0, 4));
        if (nameEnd < line.size()) code += line.substr(nameEnd);
        std::string item = code.size() > 4 ? code.substr(4) : std::string();
        out.push_back({std::move(item), std::move(code)});
    }
    return out;
}

std::vector<std::string> readPlaceAnswer(std::string_view answer) {
    std::vector<std::string> out;
    NextHit open(answer, "[");
    NextHit close(answer, "]");
    std::size_t rest = open.at(0);
    std::string last;
    // Without another "[" the loop must end, because readBracketField would otherwise take its
    // value from `rest` itself.
    while (rest != NextHit::npos && open.at(rest) != NextHit::npos) {
        const BracketField f = readBracketField(answer, rest, open, close);
        if (f.closeInRest == 0) break;  // no "]" left: nothing more can be read
        // Moved on before ok is checked: a "]" right at `rest` gives no value, and staying there
        // would read it again without end.
        rest = f.next;
        if (!f.ok) continue;
        std::string lower = lowerCp1252(f.value);
        // Only neighbours are compared: Paris, PARIS, Lyon, Paris gives Paris, Lyon, Paris.
        if (lower == last) continue;
        out.emplace_back(f.value);
        last = std::move(lower);
    }
    return out;
}

std::string lowerCp1252(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the range checks
        // below.
        const auto b = static_cast<unsigned char>(ch);
        // Capitals lie 0x20 below their small letters here; 0xD7 is the multiplication sign in the
        // middle of the range and must stay.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
            ch = static_cast<char>(b + 0x20);
        } else if (b == 0x8A || b == 0x8C || b == 0x8E) {  // Š Œ Ž
            ch = static_cast<char>(b + 0x10);
        } else if (b == 0x9F) {  // Ÿ
            ch = static_cast<char>(0xFF);
        }
    }
    return out;
}

std::string optionMarks(int language, bool placeFilter, int placeIndex, std::string_view place,
                        bool vacancy) {
    // Language 2 with the place Paris chosen and a vacancy gives "*QL12*QPParis*QV".
    std::string marks = "*QL" + std::to_string(language + 10);
    if (placeFilter && placeIndex > 0) {
        marks += "*QP";
        marks += place;
    }
    if (vacancy) marks += "*QV";
    return marks;
}

}  // namespace qova
