/*
 * Writes a ZIP archive with libzip, truncating any existing file, adding each entry under its raw
 * byte name and marking each for Deflate.
 */
#include "test_zip.h"

#include <zip.h>

#include <QFile>

namespace testsupport {

bool writeZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return false;
    for (const auto& [name, bytes] : entries) {
        // The buffer is not copied, so every entry's bytes must stay alive until zip_close.
        zip_source_t* s = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t i = s ? zip_file_add(za, name.constData(), s, ZIP_FL_ENC_RAW) : -1;
        // zip_file_add did not take the source, so it is freed here, and zip_discard drops the
        // archive without writing it.
        if (i < 0) {
            if (s) zip_source_free(s);
            zip_discard(za);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
    }
    return zip_close(za) == 0;
}

}  // namespace testsupport
