#pragma once

#include <utility>
#include <vector>

class QObject;

namespace qova {

class TextTable;

// A window's captions: which control shows which text of the language file. A window
// builds its table once and applies it whenever the language may have changed.
class Captions {
  public:
    Captions& add(QObject* control, int text);

    // A row of controls with consecutive texts, the first control taking `firstText`.
    template <class Controls>
    Captions& addRun(const Controls& controls, int firstText) {
        for (QObject* control : controls) add(control, firstText++);
        return *this;
    }

    // Sets each control's text (a group box's or menu's title, a window's title) from
    // `texts`. Only a completely loaded language gives captions: otherwise the controls
    // keep their words.
    void apply(const TextTable& texts) const;

  private:
    std::vector<std::pair<QObject*, int>> entries_;
};

}  // namespace qova
