#include "app/entry.h"

#include <QApplication>

#include "app/tform1.h"

int tembrolaMain(int argc, char** argv) {
    QApplication app(argc, argv);
    // The window hides into the tray instead of closing; only the exit command ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 w;  // builds the window and runs its creation sequence
    return app.exec();
}
