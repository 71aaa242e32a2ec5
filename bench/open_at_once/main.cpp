// Open at once: the main window against a real HTTP server on 127.0.0.1, in proxy mode, for
// a member with 3 questions of 2 reactions and one with 257 questions of 257 reactions.
//
// - token to redrawn: the change poll finds a new change token, the questions are fetched,
//   read and drawn, and the window is painted; the 257 x 257 member against the 3 x 2 one,
//   in pairs (one of each), median with min-max of the pairs' ratios.
// - click to painted: a click on the first question row of the 257 x 257 member until the
//   reaction list shows its reactions and is painted.
//
// Usage: qova-open-at-once [pairs]   (default 7; run in any folder)
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/core/ui/window_registry.h"
#include "client/core/window_command.h"
#include "client/questions/ui/new_question_panel.h"
#include "client/questions/ui/question_list_panel.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/shell/kwelpv.h"
#include "tests/support/fakes.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::string padded(const std::string& head, std::size_t length) {
    std::string s = head;
    while (s.size() < length) s += " lorem ipsum dolor sit amet";
    s.resize(length);
    return s;
}

// The questions answer with field lengths as the service writes them (as in the parser's
// benchmark).
std::string questionsAnswer(int questions, int reactions) {
    std::string a;
    for (int q = 0; q < questions; ++q) {
        a += "QXS<br>[2024-05-12 14:31:07][" + std::to_string(100000 + q) + "][" +
             padded("Looking for a second-hand laptop", 48) + "][" +
             padded("Details: 15 inch, at least 8 GB", 160) + "][Computers][Laptops]";
        for (int r = 0; r < reactions; ++r) {
            a += "<br>QXR<br>[" + std::to_string(5000000 + q * 257 + r) +
                 "][2024-05-13 09:02:44][" + (r % 17 == 0 ? "ja" : "nee") + "][" +
                 padded("Supplier company name", 32) + "][" +
                 padded("We can offer a refurbished model", 120) + "]";
        }
        a += "<br>";
    }
    a += "QXA<br>" + std::to_string(questions) + "<br>";
    return a;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void click(QWidget* w) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    qova::test::prepareTestEnvironment();
    QApplication app(argc, argv);
    qova::test::TempProgramFolder folder;
    for (const char* f : {"zqlngv.dat", "zqhlpv.dat"}) folder.copyDataFile(f);

    const std::string small = questionsAnswer(3, 2);
    const std::string big = questionsAnswer(257, 257);
    std::atomic<const std::string*> questions{&small};
    std::atomic<int> token{1};
    qova::test::LocalHttpServer server;
    server.setHandler([&](const qova::test::LocalHttpServer::Received& r) -> std::string {
        const auto cd = r.params.find("CD");
        const std::string code = cd == r.params.end() ? std::string() : cd->second;
        if (r.path.find("ctra") != std::string::npos && code == "01") return "cnt=:01";
        if (r.path.find("chka") != std::string::npos && code == "02") return *questions.load();
        if (r.path.find("chka") != std::string::npos && code == "03")
            return "TR=" + std::to_string(token++) + "]";
        return std::string();
    });

    // A settings record in proxy mode towards the server, member 1234, poll cycle 30.
    std::string listB = "<30>";
    for (int i = 0; i < 18; ++i) listB += "<>";
    listB += "<proxy><" + server.hostPort() + ">";
    char record[1025];
    std::snprintf(record, sizeof record, "%-30s%-8s\001%-761s%-224s", "", "1234", "",
                  listB.c_str());
    folder.write("zqiniv.dat", std::string(record, 1024));

    qova::test::TestClient client;
    qova::KwelpvOptions options;
    options.accessCode = "lumenparck";
    options.endProgram = [] {};
    qova::kwelpv w(client.context, std::move(options));
    if (!w.Form_Load()) return 1;
    w.showCentred();
    for (int i = 0; i < 6; ++i) w.Timer2_Timer();  // the start-up steps, 503 to 499
    client.state.changes.FirstChangeDone = true;
    auto* list = w.findChild<qova::QuestionListPanel*>(QStringLiteral("fr_vraag"));
    if (!list || client.state.connection.ConnectState != 2) {
        std::fprintf(stderr, "qova-open-at-once: the start-up did not reach the service\n");
        return 1;
    }

    // Token to redrawn.
    const auto redraw = [&](const std::string& answer) {
        questions = &answer;
        const auto t0 = Clock::now();
        w.getchange();
        w.repaint();
        return msSince(t0);
    };
    redraw(small);
    redraw(big);
    std::vector<double> smallMs, bigMs, ratios;
    for (int i = 0; i < pairs; ++i) {
        smallMs.push_back(redraw(small));
        bigMs.push_back(redraw(big));
        ratios.push_back(bigMs.back() / smallMs.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "token to redrawn, %d pairs: 3 x 2 member %.1f ms, 257 x 257 member %.1f ms "
        "(min %.1f, max %.1f; target <= 100 ms); 257 x 257 / 3 x 2 = %.2f "
        "(pairs: median %.2f, %.2f-%.2f)\n",
        pairs, median(smallMs), median(bigMs), *std::min_element(bigMs.begin(), bigMs.end()),
        *std::max_element(bigMs.begin(), bigMs.end()), median(bigMs) / median(smallMs),
        median(ratios), ratios.front(), ratios.back());

    // Click to painted, 257 reactions; the first opening also makes the window.
    std::vector<double> clickMs;
    double firstMs = 0;
    for (int i = 0; i <= pairs; ++i) {
        const auto t0 = Clock::now();
        click(list->lnr[0]);
        auto* rea =
            qobject_cast<qova::kwelprea*>(client.windows.existing(qova::window::kReactionList));
        const auto shown = [&] {
            return rea && rea->isVisible() && !rea->lnr[0]->isHidden() &&
                   !rea->lnr[0]->text().isEmpty();
        };
        while (!shown() && msSince(t0) < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            rea =
                qobject_cast<qova::kwelprea*>(client.windows.existing(qova::window::kReactionList));
        }
        if (!shown()) {
            std::fprintf(stderr, "qova-open-at-once: the reaction list never filled\n");
            return 1;
        }
        rea->repaint();
        const double ms = msSince(t0);
        if (i == 0) {
            firstMs = ms;
        } else {
            clickMs.push_back(ms);
        }
        click(rea->cvraag[4]);  // Close
        QCoreApplication::processEvents();
    }
    std::printf(
        "click to reaction list painted (257 reactions), %d clicks: median %.1f ms "
        "(min %.1f, max %.1f; target <= 50 ms); the first, which makes the window, "
        "%.1f ms\n",
        pairs, median(clickMs), *std::min_element(clickMs.begin(), clickMs.end()),
        *std::max_element(clickMs.begin(), clickMs.end()), firstMs);
    w.stopTimers();
    client.windows.closeAll();
    return 0;
}
