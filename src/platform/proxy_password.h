#pragma once
// The proxy password's forms. In memory the password is kept with every byte XOR the
// login's length; in Settings.ini it is scrambled with a key made from this computer's
// network adapter address, so the file's line is useless on another computer. This is
// obfuscation, not encryption: anyone with the file and the computer can undo it.
#include <QByteArray>
#include <QString>

namespace proxypassword {

// The text that stands in for the adapter address when none can be read (13 characters).
extern const char* const kNoAdapterText;

// The hardware address of the first non-loopback interface (in name order) under
// `netFolder` (the system's /sys/class/net) whose address is not all zeros: its first six
// bytes as 12 upper-case hexadecimal digits. kNoAdapterText when there is none.
QString adapterAddressText(const QString& netFolder = QStringLiteral("/sys/class/net"));

// A fixed rearrangement of the characters (two passes); the length never changes.
QString shuffleKey(const QString& text);

// MurmurHash2 (32-bit) of the UTF-8 bytes of `text`, with the program's own seed.
quint32 keyHash(const QString& text);

// Self-inverse: every whole four-byte group (little-endian) XOR keyHash(key) XOR a fixed
// mask, the one to three bytes left XOR a fixed byte. Applying it twice gives `data` back.
QByteArray scrambleText(const QByteArray& data, const QString& key);

// Every byte XOR (loginLength modulo 256): the in-memory form from the plain password and
// back again. An empty login leaves the bytes as they are.
QByteArray xorWithLoginLength(const QByteArray& data, int loginLength);

// The value of the PasswordProxy line from the scrambled bytes and back. A line feed is
// written as 0xB6 ("¶") and a NUL as a blank, as the line has always been read; a byte that
// would be taken for one of those, or that the line cannot hold (CR), is written as a
// two-byte escape, so every scrambled password survives the line unchanged.
QByteArray escapeStoredPassword(const QByteArray& scrambled);
QByteArray unescapeStoredPassword(const QByteArray& line);

// The key this computer scrambles with: shuffleKey(adapterAddressText()).
QString computerKey();

}  // namespace proxypassword
