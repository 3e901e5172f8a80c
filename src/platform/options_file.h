#pragma once
// The program's own options beyond Settings.ini (whose 30 positional lines stay as they are):
// a small "Key=value" file in the data folder, one option a line, UTF-8.
//
// The reader is tolerant: blank lines and lines starting with "#" or ";" are comments; a line
// without "=", with an empty or odd key (only letters, digits, "_", "-" and "." are allowed) or
// with control characters is not an option and is reported in problems(); for a key given
// twice the last line wins. Blanks around keys and values are ignored. Nothing the file
// held is lost when it is written back: comments, lines that are not options and options
// this version does not know stay as they were; only the options set are rewritten.
// Writes replace the file atomically (platform/atomic_file.h), readable by its owner only.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class OptionsFile {
public:
    // What the reader takes at most; a longer file is read up to there (its last, cut line is
    // dropped), a longer line is not an option.
    static constexpr qint64 MaxFileBytes = 256 * 1024;
    static constexpr int MaxLineBytes = 4096;

    OptionsFile() = default;
    explicit OptionsFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    // Reads the file at path(): a missing file gives no options and succeeds; a file that
    // cannot be read gives no options, and *error the system's text.
    bool load(QString* error = nullptr);
    // Writes the file at path() (the folder must exist); false with *error on failure, the
    // old file then left as it was.
    bool save(QString* error = nullptr) const;

    // The content as bytes, and back.
    void parse(const QByteArray& bytes);
    QByteArray serialize() const;

    // The options as read or set.
    std::optional<QString> value(const QString& key) const;
    QString value(const QString& key, const QString& fallback) const;
    // "1", "true", "yes", "on" and "0", "false", "no", "off" (any case); anything else, or no
    // such option, gives the fallback.
    bool boolValue(const QString& key, bool fallback) const;
    // A whole decimal number within [min, max]; anything else gives the fallback.
    int intValue(const QString& key, int fallback, int min, int max) const;
    QStringList keys() const;  // in the order of the file, each once

    // Sets an option (line breaks and control characters in the value become blanks; the
    // value is kept without blanks around it). A key that is not a valid key is refused
    // (false). The option's last line takes the new value; a new option is appended.
    bool setValue(const QString& key, const QString& value);
    bool setBool(const QString& key, bool on) {
        return setValue(key, on ? QStringLiteral("1") : QStringLiteral("0"));
    }

    static bool isValidKey(const QString& key);
    // The lines of the last parse that were neither options nor comments: "line N: why".
    const QStringList& problems() const { return problems_; }

private:
    struct Line {
        QByteArray raw;  // as read (without its line end); rewritten for a set option
        QString key;     // empty: not an option
        QString value;
    };
    int lastLineOf(const QString& key) const;

    QString path_;
    std::vector<Line> lines_;
    QHash<QString, int> lastLine_;  // each option's last line
    QStringList keys_;              // in the order of the file
    QStringList problems_;
};
