// The options file beside Settings.ini: read, written back and read again, and one option set.
// Input: a key, NUL, a value, NUL, then the file's bytes.
#include "platform/options_file.h"

#include <QString>

#include "fuzz_input.h"

namespace {
bool cleanValue(const QString& v) {
    for (QChar c : v)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t')) return false;
    return !v.startsWith(QLatin1Char(' ')) && !v.startsWith(QLatin1Char('\t')) &&
           !v.endsWith(QLatin1Char(' ')) && !v.endsWith(QLatin1Char('\t'));
}

// Same options with the same values.
bool sameOptions(const OptionsFile& a, const OptionsFile& b) {
    if (a.keys() != b.keys()) return false;
    for (const QString& k : a.keys())
        if (a.value(k) != b.value(k)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Input in(data, size);
    const std::string_view keyBytes = in.piece();
    const std::string_view valueBytes = in.piece();
    const std::string_view body = in.rest();
    const QByteArray bytes(body.data(), qsizetype(body.size()));

    OptionsFile f;
    f.parse(bytes);
    for (const QString& k : f.keys()) {
        FUZZ_CHECK(OptionsFile::isValidKey(k));
        FUZZ_CHECK(cleanValue(*f.value(k)));
    }
    // Written back as it was read: every byte kept (a missing last line end aside) when the
    // file is within the reader's bounds.
    const QByteArray out = f.serialize();
    if (bytes.size() <= OptionsFile::MaxFileBytes) {
        QByteArray expected = bytes;
        if (!expected.isEmpty() && !expected.endsWith('\n')) expected += '\n';
        FUZZ_CHECK(out == expected);
    }
    // Read again: the same options.
    OptionsFile again;
    again.parse(out);
    FUZZ_CHECK(sameOptions(f, again));

    // An option set reads back as set, and the others stay.
    const QString key = QString::fromUtf8(keyBytes.data(), qsizetype(keyBytes.size()));
    const QString value = QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()));
    const bool set = f.setValue(key, value);
    FUZZ_CHECK(set == OptionsFile::isValidKey(key));
    if (!set) return 0;
    OptionsFile after;
    after.parse(f.serialize());
    FUZZ_CHECK(after.value(key) == f.value(key));
    FUZZ_CHECK(cleanValue(*after.value(key)));
    FUZZ_CHECK(after.value(key)->size() <= value.size());
    for (const QString& k : again.keys())
        if (k != key) FUZZ_CHECK(after.value(k) == again.value(k));
    return 0;
}
