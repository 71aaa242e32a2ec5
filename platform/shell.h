#pragma once

#include <QString>

namespace qova {

// Hands an address to the desktop, which opens it in the user's web browser.
class Shell {
  public:
    virtual ~Shell() = default;
    // Failures are ignored; nothing is reported.
    virtual void open(const QString& address) = 0;
};

class DesktopShell final : public Shell {
  public:
    void open(const QString& address) override;
};

}  // namespace qova
