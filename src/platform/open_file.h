#pragma once
// Handing a file to the desktop: the default application of a MIME type, whatever the
// file's own extension.
#include <QString>

namespace platform {

// Opens a file with the desktop's default application for mimeType (the text editor for
// "text/plain"). The file is handed over as an absolute path, never read as an option, and
// the application is started directly, without a shell. Failures are not reported.
void openWithDefaultApplication(const QString& file, const QString& mimeType);

inline void openInTextEditor(const QString& file) {
    openWithDefaultApplication(file, QStringLiteral("text/plain"));
}

}  // namespace platform
