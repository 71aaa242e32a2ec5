#pragma once

namespace qova {

struct ClientContext;

// Text that says the settings record could not be written; %1 is the file.
inline constexpr int kSettingsUnwrittenText = 57;
// Text that says the settings file is a link or not the member's own file; %1 is the file.
inline constexpr int kSettingsRefusedText = 118;

// Takes the result of a write of the settings record. A failed write is said once in a
// run, naming the file (the member would otherwise find the old settings at the next start
// without a word); the values stay in use in memory. Returns `written`.
bool settingsWritten(ClientContext& ctx, bool written);

// After the record was read: a settings file that is a link or another user's file was
// not read (the settings are the defaults) and will not be written; said once, as above.
void settingsReadChecked(ClientContext& ctx);

}  // namespace qova
