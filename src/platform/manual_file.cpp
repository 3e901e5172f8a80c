#include "platform/manual_file.h"

#include <QDir>
#include <QFileInfo>

#ifndef TEMBROLA_MANUAL_FROM_BINARY
#define TEMBROLA_MANUAL_FROM_BINARY "../share/doc/tembrola/manual"
#endif

namespace manual {

QString locate(const QString& exeFolder) {
    const QString candidates[] = {
        exeFolder + QStringLiteral("Help.mht"),
        exeFolder + QStringLiteral("manual/index.html"),
        exeFolder + QStringLiteral(TEMBROLA_MANUAL_FROM_BINARY "/index.html"),
    };
    for (const QString& file : candidates)
        if (QFileInfo(file).isFile()) return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return {};
}

}  // namespace manual
