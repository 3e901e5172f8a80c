#pragma once
// Replacing a file's content so that a failed write (full disk, a crash half-way) never
// loses what the file held before: the new content goes to a temporary file beside it,
// is flushed to the disk, and then takes the old file's place in one rename.
#include <QByteArray>
#include <QString>

// Writes `bytes` as the new content of `path`. On failure the old file (if any) is left as
// it was, no temporary file stays behind, *error (when given) gets the system's text and
// a warning naming the file goes to the log (category tembrola.files).
// The folder must exist. A symbolic link is followed: its target is replaced.
// `permissions` (mode bits such as 0600), when given, are the new file's whatever the umask
// and the old file's were; they are set before the content becomes visible under `path`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         int permissions = -1);
