#pragma once

namespace qova {

// The mouse actions a desktop reports for a tray icon.
enum class TrayClick { Unknown, Single, Double, Middle, Context };

}  // namespace qova
