#pragma once

namespace qova {

// Qt's own texts (the Yes, No, Cancel and OK of message boxes, the standard dialogs) in the
// program's language: 1 English, 2 Dutch, 3 German, 4 French, as in the language file.
// Replaces the translation a previous call installed; English, or a language whose
// translation is not installed, leaves Qt's built-in English. True when a translation is
// installed after the call.
bool useQtTexts(int language);

}  // namespace qova
