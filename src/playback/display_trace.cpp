/*
 * Appends one tab-separated, single-line record per call to the file named by an environment
 * variable, doing nothing when it is unset.
 */
#include "playback/display_trace.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

void traceDisplay(const QString& what, const QString& text) {
    static const QString path = qEnvironmentVariable("TEMBROLA_DISPLAY_TRACE");
    if (path.isEmpty()) return;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    QString line = what + "\t" + text;
    // "\r\n" is replaced first so that "a\r\nb" yields "a|b", not "a||b".
    line.replace(QStringLiteral("\r\n"), QStringLiteral("|")).replace('\n', '|');
    file.write(line.toUtf8() + "\n");
}
