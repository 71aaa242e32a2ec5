#pragma once

#include <cstdio>

#include "platform/dialogs.h"

namespace qova {

// Message boxes as lines on a terminal, for a program run without a display (over SSH):
// messages go to `out` (warnings and errors to `err`), a question is answered by a line on
// `in`. Yes is "y" or "yes" in any of the four languages' words ("j", "ja", "o", "oui");
// anything else, or the end of the input, is No. With `assumeYes` every question is
// answered Yes without being shown.
class TerminalDialogs final : public Dialogs {
  public:
    TerminalDialogs(std::FILE* in, std::FILE* out, std::FILE* err, bool assumeYes)
        : in_(in), out_(out), err_(err), assumeYes_(assumeYes) {}

    static bool isYes(const QString& answer);

  protected:
    void showInform(const QString& title, const QString& text, DialogIcon icon) override;
    bool showOkCancel(const QString& title, const QString& text, DialogIcon icon) override;
    bool showYesNo(const QString& title, const QString& text, DialogIcon icon,
                   YesNoDefault byDefault) override;

  private:
    bool ask(const QString& text);

    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    bool assumeYes_;
};

}  // namespace qova
