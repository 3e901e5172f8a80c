#pragma once
// Hints of controls and menu items: shown in the status line while the pointer is over
// them, and as tool tips where the window wants them.
#include <QString>

class QAction;
class QObject;
class QWidget;

namespace hints {

QString hintOf(const QObject* o);
void setHint(QWidget* w, const QString& hint, bool toolTip = true);
void setHint(QAction* a, const QString& hint);
// A text from a stream or a file made fit for a tool tip (the tray's too): shown as it is,
// markup included.
QString plainToolTip(const QString& text);

}  // namespace hints
