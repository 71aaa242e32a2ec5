#pragma once

namespace qova {

class kwelpv;

// The main window's Timer2: the start-up steps 503 down to 499 (one per tick, each sets the
// next lower one), the connection test and question refresh asked for by other windows, and
// the status label's lifetime. Works on the window it belongs to.
class StartupSequence {
  public:
    explicit StartupSequence(kwelpv& window) : w_(window) {}

    // One tick of Timer2.
    void tick();

  private:
    void step503();  // connection test
    void step502();  // its outcome on the status label
    void step501();  // menus, account, language, first change poll
    void step500();  // check, catalogue and the question list
    void step499();  // to the tray after the first start

    kwelpv& w_;
};

}  // namespace qova
