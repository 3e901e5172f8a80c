/*
 * Puts text on the system clipboard, doing nothing unless the running application is a
 * QGuiApplication.
 */
#include "titles/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace titles {

void copyToClipboard(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(text, QClipboard::Clipboard);
}

}  // namespace titles
