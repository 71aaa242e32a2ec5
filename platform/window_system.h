#pragma once

#include <QApplication>
#include <memory>

namespace qova {

// Makes the program's application object. Where no window system can be reached (no display
// named, or one that does not answer) the program says so in one line on the terminal and
// ends with exit status 1, instead of Qt's abort. Qt's own messages of the attempt are
// printed only when it succeeds.
std::unique_ptr<QApplication> openWindowSystem(int& argc, char** argv, const char* program);

// The exit status when no window system could be reached.
inline constexpr int kNoDisplay = 1;

}  // namespace qova
