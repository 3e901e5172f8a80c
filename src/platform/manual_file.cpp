/*
 * Finds the manual by trying three files relative to the binary's folder in order. The first one
 * that is a regular file is returned with an absolute, cleaned path and the MIME type to open it
 * with.
 */
#include "platform/manual_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#ifndef TEMBROLA_MANUAL_FROM_BINARY
// A relative path from the bin folder, which a build can override; cleanPath in existing()
// resolves its "..".
#define TEMBROLA_MANUAL_FROM_BINARY "../share/doc/tembrola/manual"
#endif

namespace manual {

namespace {

QString existing(const QString& file) {
    return QFileInfo(file).isFile() ? QDir::cleanPath(QFileInfo(file).absoluteFilePath())
                                    : QString();
}

}  // namespace

Manual locate(const QString& exeFolder) {
    // The type of Help.mht comes from its extension only, without reading the file.
    if (const QString mht = existing(exeFolder + QStringLiteral("Help.mht")); !mht.isEmpty())
        return {mht, QMimeDatabase().mimeTypeForFile(mht, QMimeDatabase::MatchExtension).name()};
    // Our own manual is HTML whatever the system's type database knows (or lacks).
    for (const QString& html :
         {exeFolder + QStringLiteral("manual/index.html"),
          exeFolder + QStringLiteral(TEMBROLA_MANUAL_FROM_BINARY "/index.html")})
        if (const QString found = existing(html); !found.isEmpty())
            return {found, QStringLiteral("text/html")};
    // An empty file and type when nothing is found.
    return {};
}

}  // namespace manual
