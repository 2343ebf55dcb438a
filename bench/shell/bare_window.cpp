// Starts Qt, shows one main window and quits as soon as it is on screen.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1440, 900);
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::puts("window open");
        std::fflush(stdout);
        QApplication::quit();
    });
    return app.exec();
}
