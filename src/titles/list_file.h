#pragma once
// Line-list text files of the data folder (history, word lists, favourites): read with
// their encoding recognised by the byte-order mark, written back in the same encoding with
// CR LF after every line, and always replaced atomically: the new text goes to a file
// beside the old one, which is renamed over it only when it was written completely. A
// failed write leaves the old file as it was.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace titles {

// How a list file is encoded. Files without a byte-order mark are 8-bit (Windows-1251).
enum class ListEncoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct ListFile {
    QStringList lines;
    ListEncoding encoding = ListEncoding::Ansi;
};

// Splits a text into lines as a text list does: CR LF, LF and CR all end a line, and a
// break at the very end does not start another line.
QStringList SplitListLines(const QString& text);

// Decodes file bytes into lines (split as above).
ListFile DecodeListFile(const QByteArray& bytes);
// Encodes lines with CR LF after each (the last too), with the byte-order mark of the
// encoding. Characters the 8-bit code page lacks become '?'.
QByteArray EncodeListFile(const QStringList& lines, ListEncoding encoding);
// The same without the byte-order mark: lines to add at the end of such a file.
QByteArray EncodeListLines(const QStringList& lines, ListEncoding encoding);

// Reads a list file; nothing when it is missing or cannot be read.
std::optional<ListFile> ReadListFile(const QString& path);
// Replaces the file atomically; false when it could not be written (the old file stays).
bool WriteListFile(const QString& path, const QStringList& lines, ListEncoding encoding);

}  // namespace titles
