#include "shell/app/QtMainQueue.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    vorn::Queue::installMain(std::make_shared<vorn::shell::QtMainQueue>());
    QMainWindow window;
    window.setWindowTitle("Vorn");
    window.setCentralWidget(new QLabel("Vorn"));
    window.show();
    const int status = QApplication::exec();
    vorn::Queue::shutdown();
    return status;
}
