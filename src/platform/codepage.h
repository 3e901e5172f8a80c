#pragma once
// The 8-bit code page of our text files and of stations that send 8-bit titles:
// Windows-1251, the code page of the Russian systems the player serves.
#include <QByteArray>
#include <QString>

namespace codepage {
// 8-bit bytes to text; every byte maps to a character.
QString fromAnsi(const QByteArray& bytes);
// Text to 8-bit bytes; characters the code page lacks become '?', invisible formatting
// characters (zero-width spaces, direction marks, variation selectors) are left out.
QByteArray toAnsi(const QString& text);
}  // namespace codepage
