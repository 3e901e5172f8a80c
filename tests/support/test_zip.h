#pragma once
// ZIP files made by the tests: entries with any raw names, Deflate-compressed.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace testsupport {

// Writes a ZIP file holding the entries (raw name, bytes) in order; false when it cannot.
bool writeZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries);

}  // namespace testsupport
