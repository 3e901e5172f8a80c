#include "app/entry.h"

#include <QApplication>
#include <QMainWindow>

int tembrolaMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Tembrola");
    w.show();
    return app.exec();
}
