#pragma once

#include <string>
#include <string_view>

namespace qova::diag {

// What the server connection window writes into the settings record. Positions in the
// comments count from 1, as the record's layout does.

// "&Clear ID": positions 1 to 600 become blanks (host, identification, language and the
// start of the member data).
void clearRecordStart(std::string& record);

// "&Close": positions 1 to 38 become blanks, then the host goes in from position 1 (at most
// 30 characters) and the identification's first 8 characters from position 31.
void writeConnectionData(std::string& record, std::string_view host, std::string_view id);

}  // namespace qova::diag
