#pragma once
// Small file chores of the tests: whole files written and read back.
#include <QByteArray>
#include <QString>

namespace testsupport {

// The file's bytes; empty when it cannot be read (or is missing).
QByteArray readFile(const QString& path);
// Writes the bytes over the file, creating missing folders; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace testsupport
