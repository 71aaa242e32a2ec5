#pragma once

// A walk through every window and panel of the client, each filled with the reference
// service's demo data, in one of the four languages. The window table test and the
// screenshot program (scripts/screens) both use it.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace qova {
class kwelpv;
}

namespace qova::test {

struct TestClient;

// One window or panel as the member sees it.
struct TourStop {
    QString name;                    // "fr_vraag", "kwelprea", ...
    bool secondary;                  // a window of its own rather than a panel of the main window
    std::function<QWidget*()> open;  // shows it with its data; returns the top-level window
    std::function<void()> close;     // puts the client back to the question list
    QWidget* panel = nullptr;        // for a panel: the panel itself, once opened
};

class WindowTour {
  public:
    // A service with demo data on 127.0.0.1, a program folder with the shipped language and
    // help files, and the main window through its start-up sequence in `language` (1 to 4).
    // `newMember`: a member the service has just made, with no questions yet; the tour then
    // has one stop, the main window as such a member first sees it.
    explicit WindowTour(int language, bool newMember = false);
    ~WindowTour();
    WindowTour(const WindowTour&) = delete;
    WindowTour& operator=(const WindowTour&) = delete;

    // The service answered and the question list is shown.
    bool ready() const;

    std::vector<TourStop>& stops() { return stops_; }
    kwelpv& main();
    TestClient& client();

    static QString languageCode(int language);  // "en", "nl", "de", "fr"

  private:
    struct Parts;
    void defineStops();
    void runStartUp();
    void settle();

    std::unique_ptr<Parts> parts_;
    bool newMember_ = false;
    std::vector<TourStop> stops_;
};

// The texts that do not fit their controls in and under `root`: every shown single-line
// label, push button, check box, option button, group box caption and menu item whose text
// is wider than the room its control gives it. Each entry names the control and the text.
QStringList cutTexts(QWidget* root);

// The shown line edits in and under `root` that do not show the beginning of their value.
QStringList lineEditsNotAtStart(QWidget* root);

// The access keys that more than one shown control of `root`'s window answers to: the menus
// of its menu bar, its buttons and the labels of boxes. Each entry names the letter and the
// captions that share it.
QStringList accessKeyClashes(QWidget* root);

}  // namespace qova::test
