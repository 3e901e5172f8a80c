#pragma once
// Tests reach the application's controls, timers and menus by their object names: the
// window's widgets are its own, the timers belong to the parts that drive them.
#include <QObject>
#include <QString>
#include <QtWidgets>
#include <string>

#include "app/application.h"
#include "ui/tray.h"

template <class T>
T* part(Application& app, const char* name) {
    const QString n = QString::fromLatin1(name);
    if (T* found = app.window().findChild<T*>(n)) return found;
    return app.findChild<T*>(n);
}

inline QToolButton* stationButton(Application& app, int index) {
    return part<QToolButton>(app, ("stationButton" + std::to_string(index)).c_str());
}
