// Starts Qt, shows one main window and quits as soon as its first picture is on the screen: once
// the window system has shown it and it has painted, as the editor's start is measured.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::puts("window open");
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1440, 900);
    window.show();
    FirstPaint first;
    window.windowHandle()->installEventFilter(&first);
    return app.exec();
}
