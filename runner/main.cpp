#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Pelvaro");
    QMainWindow window;
    window.setWindowTitle("Pelvaro");
    window.resize(1280, 720);
    window.move(10, 10);
    window.show();
    return application.exec();
}
