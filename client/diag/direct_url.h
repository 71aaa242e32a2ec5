#pragma once

#include <string>

namespace qova::diag {

// The bytes direct URL mode sends for a typed URL: the typed bytes, with only what cannot
// stand in a request line percent-encoded: blanks, control characters and bytes outside
// ASCII, a "#" (else the rest would be taken for a fragment and never sent), and a "%" that
// does not begin an escape (else the transport would take the whole URL for unencoded
// and encode every "%" again). What the service decodes is what was typed; an escape that
// was typed ("%41") stays one. The log shows these bytes, as sent.
std::string urlToSend(const std::string& typed);

}  // namespace qova::diag
