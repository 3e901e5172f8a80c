#include "ui/hints.h"

#include <QAction>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

namespace hints {

QString hintOf(const QObject* o) {
    return o ? o->property("hint").toString() : QString();
}

QString plainToolTip(const QString& text) {
    // Tool tips take a text that looks like markup for rich text; such a text is turned
    // into rich text that shows it literally.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

void setHint(QWidget* w, const QString& hint, bool toolTip) {
    w->setProperty("hint", hint);
    w->setStatusTip(hint);
    if (toolTip) w->setToolTip(plainToolTip(hint));
}

void setHint(QAction* a, const QString& hint) {
    a->setProperty("hint", hint);
    a->setStatusTip(hint);
    a->setToolTip(plainToolTip(hint.isEmpty() ? a->text() : hint));
}

}  // namespace hints
