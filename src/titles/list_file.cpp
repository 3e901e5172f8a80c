/*
 * Converts between line lists and file bytes. Decoding picks the encoding from a leading
 * byte-order mark, falling back to the 8-bit code page, then splits the text. Encoding joins lines
 * with CR LF and adds the chosen encoding's mark, so a decoded file re-encodes in its own
 * encoding. EncodeListLines serves both whole files and lines appended to one. Reads go through
 * QFile and writes through writeFileAtomically.
 */
#include "titles/list_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/atomic_file.h"
#include "platform/codepage.h"

namespace titles {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

}  // namespace

QStringList SplitListLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        // Example: "a\r\nb\n\nc\r" gives a, b, "", c, with CR LF counted as one break.
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // Trailing text without a break is a last line. A final break adds none, so "a\r\n" gives one
    // line and "" gives an empty list.
    if (start < n) lines.append(text.mid(start));
    return lines;
}

ListFile DecodeListFile(const QByteArray& bytes) {
    ListFile f;
    QString text;
    if (bytes.startsWith(kUtf8Bom)) {
        f.encoding = ListEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(kUtf8Bom.size()));
    } else if (bytes.startsWith(kUtf16LeBom)) {
        f.encoding = ListEncoding::Utf16LeBom;
        QStringDecoder dec(QStringConverter::Utf16LE);
        // The mark is cut off before decoding, so it never lands in the first line.
        text = dec.decode(bytes.mid(kUtf16LeBom.size()));
    } else if (bytes.startsWith(kUtf16BeBom)) {
        f.encoding = ListEncoding::Utf16BeBom;
        QStringDecoder dec(QStringConverter::Utf16BE);
        text = dec.decode(bytes.mid(kUtf16BeBom.size()));
    } else {
        f.encoding = ListEncoding::Ansi;
        // Any file without one of the three marks decodes as 8-bit, including UTF-8 text that has
        // no mark.
        text = codepage::fromAnsi(bytes);
    }
    f.lines = SplitListLines(text);
    return f;
}

QByteArray EncodeListFile(const QStringList& lines, ListEncoding encoding) {
    switch (encoding) {
        case ListEncoding::Utf8Bom:
            // The mark is added only here. EncodeListLines never writes it, so appended lines add
            // no mark in mid-file.
            return kUtf8Bom + EncodeListLines(lines, encoding);
        case ListEncoding::Utf16LeBom:
            return kUtf16LeBom + EncodeListLines(lines, encoding);
        case ListEncoding::Utf16BeBom:
            return kUtf16BeBom + EncodeListLines(lines, encoding);
        case ListEncoding::Ansi:
            break;
    }
    return EncodeListLines(lines, encoding);
}

QByteArray EncodeListLines(const QStringList& lines, ListEncoding encoding) {
    QString text;
    qsizetype total = 0;
    // Each line reserves its length plus 2 for CR LF; e.g. "ab" and "" reserve 4 + 2 = 6.
    for (const QString& l : lines) total += l.size() + 2;
    text.reserve(total);
    for (const QString& l : lines) {
        text.append(l);
        text.append(QLatin1String("\r\n"));
    }
    switch (encoding) {
        case ListEncoding::Utf8Bom:
            return text.toUtf8();
        case ListEncoding::Utf16LeBom: {
            QStringEncoder enc(QStringConverter::Utf16LE);
            return enc.encode(text);
        }
        case ListEncoding::Utf16BeBom: {
            QStringEncoder enc(QStringConverter::Utf16BE);
            return enc.encode(text);
        }
        case ListEncoding::Ansi:
            break;
    }
    return codepage::toAnsi(text);
}

std::optional<ListFile> ReadListFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // A read error after opening gives nothing rather than a partial list. An empty file decodes
    // to an 8-bit list with no lines.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return DecodeListFile(bytes);
}

bool WriteListFile(const QString& path, const QStringList& lines, ListEncoding encoding) {
    const QByteArray bytes = EncodeListFile(lines, encoding);
    // A new file beside the old one, synced, then renamed over it: a crash or a full disk
    // leaves the old list whole.
    return writeFileAtomically(path, bytes);
}

}  // namespace titles
