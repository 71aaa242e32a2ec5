#pragma once

#include <QGroupBox>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qova {

struct ClientContext;

// The steps of direct URL mode that act on the main window. The main window fills them in;
// a step left empty is skipped.
struct DirectUrlHooks {
    std::function<void()> hideQuestionFrame;     // hide fr_vraag
    std::function<void()> hideNewQuestionFrame;  // hide frnieuw
    std::function<void()> preset;                // the main window's layout reset (hides fr_url)
    std::function<void()> maximize;              // maximise the main window
    std::function<void(int heightTwips, int widthTwips)> sizeStartFrame;  // fr_start
    std::function<void()> unmaximize;  // the main window back at its size and place before
};

// The direct URL panel `fr_url` of the main window: a tester sends any URL to the server
// and reads the raw answer.
class DirectUrlPanel : public QGroupBox {
    Q_OBJECT

  public:
    static constexpr int kStartFrameHeight = 8000;  // twips, while the panel is shown
    static constexpr int kStartFrameWidth = 12000;

    explicit DirectUrlPanel(ClientContext& ctx, QWidget* parent = nullptr);

    void setHooks(DirectUrlHooks hooks) { hooks_ = std::move(hooks); }

    QPlainTextEdit* t_echo;  // the raw body of the last answer
    QLineEdit* t_url;        // the URL to send
    QPushButton* cvraag5;    // "&Get URL": element 5 of the main window's cvraag buttons
    QPushButton* c_exiturl;

    // Menu item "Direct &URL": enters the mode (suspends change polling).
    void directurl_Click();
    // Sends the URL of t_url as typed, through the main window's fetch.
    void c_geturl_Click();
    // "&Get URL": the common first steps of the cvraag buttons, then sends the URL as the
    // Enter key does.
    void cvraag5_Click();
    // Leaves the mode; change polling stays suspended until the next connection test.
    void c_exiturl_Click();
    // Enter sends the URL and is swallowed; returns whether the key was swallowed.
    bool t_url_KeyPress(int key);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ClientContext& ctx_;
    DirectUrlHooks hooks_;
};

}  // namespace qova
