/*
 * Keeps a Key=value file as a list of lines, each holding its bytes as read and, for an option,
 * its decoded key and value, so that writing back reproduces every line that was not set. parse
 * fills the lines, the index from key to last line, the first-seen key order and the problem texts
 * together. The value getters read through that index. setValue either replaces the indexed line
 * or appends a new one and indexes it. load and save move bytes between path_ and parse/serialize,
 * with save going through writeFileAtomically with owner-only permissions.
 */
#include "platform/options_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/atomic_file.h"

namespace {

// Octal 0600, read and write for the owner only, handed to writeFileAtomically in save.
constexpr int kPrivateFile = 0600;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs, not other whitespace, so any other byte at the edges stays and is
// judged by hasControl; for example "  a=b\t" gives "a=b".
QByteArray trimmedBlanks(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// A tab passes because it counts as a blank; DEL and every byte below 0x20, including a CR left
// inside a line, count as control. Bytes from 0x80 upwards pass here and are judged by the UTF-8
// decoding instead.
bool hasControl(const QByteArray& s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) return true;
    }
    return false;
}

// UTF-8 text, or nothing when the bytes are not UTF-8.
std::optional<QString> fromUtf8(const QByteArray& bytes) {
    // A byte-order mark inside a line is a character like any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // Any invalid sequence, such as a lone 0xFF byte, sets the error, and the whole text is
    // rejected rather than partly replaced.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

bool OptionsFile::isValidKey(const QString& key) {
    // Comparing UTF-16 units against ASCII ranges makes every non-ASCII character fail, so "ä" is
    // refused while "a.b-c_1" passes; the empty key and a 65-character key fail before the loop.
    if (key.isEmpty() || key.size() > 64) return false;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.';
        if (!ok) return false;
    }
    return true;
}

void OptionsFile::parse(const QByteArray& input) {
    // Everything is cleared first, so a parse replaces all state from an earlier parse, problems
    // included.
    lines_.clear();
    lastLine_.clear();
    keys_.clear();
    problems_.clear();
    QByteArray bytes = input.left(MaxFileBytes);
    if (input.size() > MaxFileBytes) {
        // The cut line is not read at all.
        const qsizetype lastEnd = bytes.lastIndexOf('\n');
        // With a 300 KiB input, bytes holds the first 256 KiB; if its last '\n' sits at index
        // 262000, 262001 bytes are kept, ending on that newline. With no newline at all, nothing
        // is kept.
        bytes.truncate(lastEnd < 0 ? 0 : lastEnd + 1);
        problems_ << QStringLiteral("the file is longer than %1 bytes: only its start is read")
                         .arg(MaxFileBytes);
    }
    QList<QByteArray> raws = bytes.split('\n');
    // "a=1\n" splits into "a=1" and an empty piece. Dropping the empty piece keeps serialize from
    // adding an empty line on every round trip.
    if (!raws.isEmpty() && raws.last().isEmpty()) raws.removeLast();  // after the last line end

    int number = 0;
    for (const QByteArray& raw : raws) {
        ++number;
        Line line{raw, {}, {}};
        QByteArray text = raw;
        // The mark is removed from text only; raw keeps it, so serialize writes it back.
        if (number == 1 && text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);  // byte-order mark
        // As with the mark, the CR of a CRLF ending leaves text only and stays in raw.
        if (text.endsWith('\r')) text.chop(1);
        const QByteArray t = trimmedBlanks(text);
        auto problem = [&](const QString& why) {
            problems_ << QStringLiteral("line %1: %2").arg(number).arg(why);
        };
        const qsizetype eq = t.indexOf('=');
        // Blanks and comments are tested first, so an overlong comment is kept without a problem.
        // Every branch still ends in lines_, with an empty key when the line is not an option.
        if (t.isEmpty() || t.startsWith('#') || t.startsWith(';')) {
            // a blank line or a comment
        } else if (raw.size() > MaxLineBytes) {
            problem(QStringLiteral("longer than %1 bytes").arg(MaxLineBytes));
        } else if (hasControl(text)) {
            problem(QStringLiteral("control characters"));
        } else if (eq < 0) {
            problem(QStringLiteral("no \"=\""));
        } else {
            // The key is everything before the first "=" and the value everything after it, so
            // "a=b=c" gives key "a" and value "b=c". "=x" gives an empty key, which isValidKey
            // refuses.
            const std::optional<QString> key = fromUtf8(trimmedBlanks(t.left(eq)));
            const std::optional<QString> value = fromUtf8(trimmedBlanks(t.mid(eq + 1)));
            if (!key || !value)
                problem(QStringLiteral("not UTF-8"));
            else if (!isValidKey(*key))
                problem(QStringLiteral("not a key: \"%1\"").arg(key->left(64)));
            else {
                line.key = *key;
                line.value = *value;
                // keys_ is checked before lastLine_ is updated, so a key enters keys_ at its first
                // line while the index ends at its last. For "a=1", "b=2", "a=3", keys() is a, b
                // and value("a") is "3".
                if (!lastLine_.contains(*key)) keys_ << *key;
                lastLine_.insert(*key, static_cast<int>(lines_.size()));
            }
        }
        lines_.push_back(std::move(line));
    }
}

QByteArray OptionsFile::serialize() const {
    QByteArray out;
    for (const Line& line : lines_) {
        out += line.raw;
        // Every line is written with '\n', including the last one when the file had none. A CR
        // kept in raw stays before the '\n'.
        out += '\n';
    }
    return out;
}

bool OptionsFile::load(QString* error) {
    QFile f(path_);
    if (!f.exists()) {
        parse({});
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        parse({});
        if (error) *error = f.errorString();
        return false;
    }
    // Reading one byte past the limit lets parse see that the file is longer and report it,
    // without reading the rest.
    const QByteArray bytes = f.read(MaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        parse({});
        if (error) *error = f.errorString();
        return false;
    }
    parse(bytes);
    return true;
}

bool OptionsFile::save(QString* error) const {
    return writeFileAtomically(path_, serialize(), error, kPrivateFile);
}

int OptionsFile::lastLineOf(const QString& key) const {
    return lastLine_.value(key, -1);
}

std::optional<QString> OptionsFile::value(const QString& key) const {
    const int i = lastLineOf(key);
    if (i < 0) return std::nullopt;
    // lastLine_ only ever holds indexes of pushed lines, so i is in range.
    return lines_[size_t(i)].value;
}

QString OptionsFile::value(const QString& key, const QString& fallback) const {
    return value(key).value_or(fallback);
}

bool OptionsFile::boolValue(const QString& key, bool fallback) const {
    const std::optional<QString> v = value(key);
    if (!v) return fallback;
    // Lower-casing first makes "TRUE" and "On" count; "2" or an empty value gives the fallback.
    const QString s = v->toLower();
    if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("yes") ||
        s == QLatin1String("on"))
        return true;
    if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("no") ||
        s == QLatin1String("off"))
        return false;
    return fallback;
}

int OptionsFile::intValue(const QString& key, int fallback, int min, int max) const {
    const std::optional<QString> v = value(key);
    if (!v) return fallback;
    bool ok = false;
    const int n = v->toInt(&ok, 10);
    // Out-of-range numbers are not clamped: with max 100, "500" gives the fallback, as does "1.5",
    // which does not convert.
    return ok && n >= min && n <= max ? n : fallback;
}

QStringList OptionsFile::keys() const {
    return keys_;
}

bool OptionsFile::setValue(const QString& key, const QString& value) {
    if (!isValidKey(key)) return false;
    // As the file will hold it: a lone surrogate becomes U+FFFD.
    QString clean = fromUtf8(value.toUtf8()).value_or(QString());
    for (QChar& c : clean)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    clean = clean.trimmed();
    // The line's bytes are rebuilt as key=value, so any spacing it had before is replaced.
    Line line{(key + QLatin1Char('=') + clean).toUtf8(), key, clean};
    const int i = lastLineOf(key);
    // Only the last line of a key given twice changes; earlier lines stay in the file but are
    // shadowed, because value reads the last.
    if (i >= 0) {
        lines_[size_t(i)] = std::move(line);
    } else {
        keys_ << key;
        lastLine_.insert(key, static_cast<int>(lines_.size()));
        lines_.push_back(std::move(line));
    }
    return true;
}
