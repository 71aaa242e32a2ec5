// Any bytes as the supplier details answer, and as a name, an e-mail address and the
// address book they are added to: the book only ever grows, its earlier bytes unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/reactions/supplier_details.h"
#include "shared/byte_file.h"

namespace {

struct BookFile {
    std::string path = "/tmp/qova-fuzz-book-" + std::to_string(getpid()) + ".dat";
    ~BookFile() { qova::removeFile(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto details = qova::readSupplierDetails(input);
    if (details.count < 0 || details.count > static_cast<int>(details.fields.size())) std::abort();
    (void)qova::supplierPanelText(details, "\r\n");

    // Input layout for the book: name, line break, e-mail, line break, the book's content.
    const std::size_t nameEnd = std::min(input.find('\n'), input.size());
    const std::string_view name = input.substr(0, nameEnd);
    const std::string_view rest = input.substr(std::min(nameEnd + 1, input.size()));
    const std::size_t emailEnd = std::min(rest.find('\n'), rest.size());
    const std::string_view email = rest.substr(0, emailEnd);
    const std::string book(rest.substr(std::min(emailEnd + 1, rest.size())));

    static const BookFile book_file;
    const std::string& file = book_file.path;
    // Written without the safe replace, whose flush to disk would slow every run.
    qova::removeFile(file);
    if (!book.empty() && !qova::appendBytes(file, book)) return 0;
    const auto result = qova::addSupplier(file, name, email);
    const std::string after =
        qova::readBytes(file, 0, book.size() + name.size() + email.size() + 8);
    if (after.compare(0, book.size(), book) != 0) std::abort();
    if (result != qova::AddressBookResult::Added && after.size() != book.size()) std::abort();
    return 0;
}
