/*
 * Builds the player's settings file text from a fixed table of 30 rows (key, default value, note),
 * letting a test override values by key. settingsLines walks the table in order, swaps in each
 * overridden value and counts how many map keys it matched. settingsFile turns those lines into
 * bytes with codepage::toAnsi and a CR LF after each.
 */
#include "settings_template.h"

#include <stdexcept>

#include "platform/codepage.h"

namespace testsupport {

namespace {
// Key, value, note after the value.
struct Line {
    const char* key;
    const char* value;
    const char* note;
};
// The lines come out in this array's order, so the file's line order is fixed here.
constexpr Line kLines[30] = {
    {"Left", "10", ""},
    {"Top", "20", ""},
    {"SpecType", "1", ""},
    {"Volume", "0.2000", ""},
    {"RandInfo", "1", ""},
    {"TopMost", "0", ""},
    {"AdressProxy", "", ""},
    {"PortProxy", "", ""},
    {"LoginProxy", "", ""},
    {"UseProxy", "0", ""},
    {"PasswordProxy", "", ""},
    {"SaveHistoryCheck", "0", ""},
    {"FadeOut", "1500", ""},
    {"FadeIn", "4000", ""},
    {"MyString", "Tembrola 1.0.0.0   ", ""},
    {"AutoRun", "0", ""},
    {"HideStart", "0", ""},
    {"AutoRunStation", "0", ""},
    {"AutoPlayStation", "0", ""},
    {"LengthNameStationOnBtn", "9", ""},
    {"LevenIndexMax", "5", ""},
    {"TypeCompare", "0", ""},
    {"TypeOpenDialog", "1", " (0 -winxp_style, 1 -winvista_style)"},
    {"BackUpCount", "10", ""},
    {"PreLoading", "50", " (0..99)"},
    {"SystemSounds", "1", " (0 -off, 1 -on)"},
    {"Portable", "1", " (0 -false, 1 -true)"},
    {"Window", "0", " (0 -full, 1 -short)"},
    {"RestartLostSignal", "0", ""},
    {"fft", "1", ""},
};
}  // namespace

QStringList settingsLines(const std::map<QString, QString>& values) {
    size_t used = 0;
    QStringList out;
    for (const Line& l : kLines) {
        const QString key = QString::fromLatin1(l.key);
        QString value = QString::fromUtf8(l.value);
        // Each table key is looked up once, so used counts the map keys that exist in the table.
        if (const auto it = values.find(key); it != values.end()) {
            value = it->second;
            ++used;
        }
        // The note follows the value, e.g. PreLoading set to 20 gives "PreLoading=20 (0..99)".
        out << key + '=' + value + QString::fromLatin1(l.note);
    }
    // A map with {"PreLoading","20"} and {"Foo","1"} ends with used 1 against size 2, so the call
    // throws and no lines are returned.
    if (used != values.size()) throw std::invalid_argument("settingsLines: unknown key");
    return out;
}

QByteArray settingsFile(const std::map<QString, QString>& values) {
    QByteArray out;
    for (const QString& l : settingsLines(values)) out += codepage::toAnsi(l) + "\r\n";
    return out;
}

}  // namespace testsupport
