#include <QApplication>

// The main window comes with its own work; until then the client starts and ends.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
