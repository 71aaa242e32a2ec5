#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qova {

// Text in the logic layer is single-byte Windows-1252, as on the wire and in the
// data files. These two functions are the only crossing to and from Qt's text.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 control characters of the same value, so every byte survives a
// round trip. Characters that Windows-1252 cannot hold become "?".
QString fromCp1252(std::string_view bytes);
std::string toCp1252(const QString& text);

// What a multi-line box holds, as the old platform's text boxes held it and as the service
// receives typed text: single-byte, each line break as CR LF.
std::string typedText(const QString& text);

}  // namespace qova
