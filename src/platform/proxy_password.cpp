/*
 * Builds the key this computer scrambles with: the first usable adapter address under the net
 * folder, as hex text, rearranged by shuffleKey. scrambleText XORs data with a word derived from
 * keyHash of that key, so applying it a second time restores the data. escapeStoredPassword and
 * unescapeStoredPassword move the scrambled bytes into and out of a single stored line; reading
 * reverses writing as unescape followed by scrambling again. xorWithLoginLength gives the separate
 * in-memory form.
 */
#include "platform/proxy_password.h"

#include <QDir>
#include <QFile>

namespace proxypassword {

const char* const kNoAdapterText = "TEMBROLA-0000";

namespace {

constexpr quint32 kHashSeed = 0x7E4B1D29u;
constexpr quint32 kWordMask = 0x3C5A96E1u;
constexpr char kByteMask = static_cast<char>(0xA5);
// The escape byte of the stored line and what follows it.
constexpr char kEscape = static_cast<char>(0x7F);
// Stands for '\n' in the stored line; kEscape followed by 'b' stands for this byte itself.
constexpr char kLineFeedMark = static_cast<char>(0xB6);

QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // At most 256 bytes are read, and trimming removes the trailing newline of a sysfs value, so
    // "772\n" compares equal to "772". Any open failure gives an empty result.
    return f.read(256).trimmed();
}

// "aa:bb:cc:dd:ee:ff" to its bytes; empty when the text is no such address.
QByteArray hardwareAddress(const QByteArray& text) {
    QByteArray bytes;
    for (const QByteArray& part : text.split(':')) {
        bool ok = false;
        const uint v = part.toUInt(&ok, 16);
        // Every part must be exactly two hex digits: "0a:1b" gives two bytes, while "a:1b" or
        // empty text, which splits into one empty part, gives nothing.
        if (!ok || part.size() != 2) return {};
        bytes += static_cast<char>(v);
    }
    return bytes;
}

}  // namespace

QString adapterAddressText(const QString& netFolder) {
    const QStringList names =
        QDir(netFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString folder = netFolder + QLatin1Char('/') + name + QLatin1Char('/');
        // 772 is the loopback device type.
        if (name == QLatin1String("lo") || readSmallFile(folder + QStringLiteral("type")) == "772")
            continue;
        const QByteArray address =
            hardwareAddress(readSmallFile(folder + QStringLiteral("address")));
        // Covers addresses that failed to parse, which come back empty.
        if (address.size() < 6) continue;
        const QByteArray first = address.left(6);
        if (first.count('\0') == 6) continue;
        // Six bytes 00 1A 2B 3C 4D 5E become "001A2B3C4D5E".
        return QString::fromLatin1(first.toHex().toUpper());
    }
    return QString::fromLatin1(kNoAdapterText);
}

QString shuffleKey(const QString& text) {
    QString s = text;
    const int n = static_cast<int>(s.size());
    for (int pass = 0; pass < 2; ++pass) {
        // j + k starts at n and stays n, so each round rotates left by j and then moves the j
        // characters ending just before the last one to the end. "abcd" becomes "bacd" after the
        // first pass and "abcd" again after the second. Text of two characters or fewer never
        // enters the loop.
        int j = 1, k = n - 1;
        while (j < k) {
            s = s.mid(j) + s.left(j);
            ++j;
            --k;
            // The j characters from position k (1-based) to the end.
            const QString moved = s.mid(k - 1, j);
            s.remove(k - 1, j);
            s += moved;
        }
    }
    return s;
}

quint32 keyHash(const QString& text) {
    const QByteArray data = text.toUtf8();
    constexpr quint32 m = 0x5bd1e995u;
    constexpr int r = 24;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    qsizetype len = data.size();
    // The byte length is mixed into the start value, so texts that differ only in length hash
    // differently.
    quint32 h = kHashSeed ^ static_cast<quint32>(len);
    while (len >= 4) {
        // Bytes are read as little-endian explicitly, so the hash does not depend on the host's
        // byte order.
        quint32 k = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        p += 4;
        len -= 4;
    }
    // The one to three bytes left after the four-byte groups are folded in here; zero left changes
    // nothing.
    switch (len) {
        case 3:
            h ^= quint32(p[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= quint32(p[1]) << 8;
            [[fallthrough]];
        case 1:
            h ^= quint32(p[0]);
            h *= m;
            break;
        default:
            break;
    }
    // Final mixing spreads the last bytes' influence over all bits.
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

QByteArray scrambleText(const QByteArray& data, const QString& key) {
    const quint32 mask = keyHash(key) ^ kWordMask;
    QByteArray out = data;
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    // Six bytes give whole = 4: bytes 0 to 3 take the mask, and bytes 4 and 5 take kByteMask.
    const qsizetype whole = out.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4) {
        const quint32 w = quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 |
                          quint32(p[i + 3]) << 24;
        const quint32 x = w ^ mask;
        // Written back in the same little-endian order, so each byte b is XORed with byte b of the
        // mask.
        for (int b = 0; b < 4; ++b) p[i + b] = static_cast<unsigned char>(x >> (8 * b));
    }
    for (qsizetype i = whole; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ kByteMask);
    return out;
}

QByteArray xorWithLoginLength(const QByteArray& data, int loginLength) {
    // A length of 256 gives 0 and, like an empty login, leaves the bytes unchanged.
    const char x = static_cast<char>(loginLength % 256);
    QByteArray out = data;
    for (char& c : out) c = static_cast<char>(c ^ x);
    return out;
}

QByteArray escapeStoredPassword(const QByteArray& scrambled) {
    QByteArray out;
    // Reserves twice the size because every byte may become two.
    out.reserve(scrambled.size() * 2);
    for (const char c : scrambled) {
        switch (c) {
            // Scrambled bytes 0x0A 0x20 0x41 are written as 0xB6, 0x7F 's', 'A'. A plain blank in
            // the output therefore always stands for a NUL.
            case '\n':
                out += kLineFeedMark;
                break;
            case '\0':
                out += ' ';
                break;
            case kLineFeedMark:
                out += kEscape;
                out += 'b';
                break;
            case ' ':
                out += kEscape;
                out += 's';
                break;
            case '\r':
                out += kEscape;
                out += 'r';
                break;
            case kEscape:
                out += kEscape;
                out += kEscape;
                break;
            default:
                out += c;
        }
    }
    return out;
}

QByteArray unescapeStoredPassword(const QByteArray& line) {
    QByteArray out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == kLineFeedMark) {
            out += '\n';
        } else if (c == ' ') {
            out += '\0';
        } else if (c == kEscape && i + 1 < line.size()) {
            const char e = line[++i];
            out += e == 'b' ? kLineFeedMark : e == 's' ? ' ' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    return out;
}

QString computerKey() {
    // Recomputed on each call from the current adapters, so if a different adapter comes first,
    // lines stored earlier no longer unscramble to the same bytes.
    return shuffleKey(adapterAddressText());
}

}  // namespace proxypassword
