// The options file beside Settings.ini: which lines are options, what a bad line costs, and that
// writing it back keeps everything it held.
#include "platform/options_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One line parsed on its own. The expected key and value apply only when key is set.
struct LineCase {
    const char* line;
    const char* key;    // nullptr: not an option
    const char* value;  // as read
    bool problem;       // reported as a bad line
};

// Together these cases pin down the line rules. Blanks and tabs around the key and value are
// trimmed, along with a trailing CR. Only leading blanks may come before a # or ; that marks a
// comment. Keys accept ASCII letters, digits, '.', '-' and '_', but not blanks or Cyrillic. A
// control byte, DEL, or invalid or truncated UTF-8 turns the line into a problem.
const LineCase kLines[] = {
    {"NotifyNewSong=1", "NotifyNewSong", "1", false},
    {"  NotifyNewSong  =  1  ", "NotifyNewSong", "1", false},
    {"\tKey\t=\tvalue with blanks inside\t", "Key", "value with blanks inside", false},
    {"Key=1\r", "Key", "1", false},  // a CR LF line end
    {"Key=", "Key", "", false},
    {"Key=a=b", "Key", "a=b", false},  // the first "=" ends the key
    {"a.b-c_9=x", "a.b-c_9", "x", false},
    {"Station=Радио Шансон", "Station", "Радио Шансон", false},
    {"", nullptr, nullptr, false},
    {"   \t", nullptr, nullptr, false},
    {"# NotifyNewSong=1", nullptr, nullptr, false},
    {"  ; NotifyNewSong=1", nullptr, nullptr, false},
    {"NotifyNewSong", nullptr, nullptr, true},
    {"=1", nullptr, nullptr, true},
    {"   =1", nullptr, nullptr, true},
    {"Notify New Song=1", nullptr, nullptr, true},
    {"Ключ=1", nullptr, nullptr, true},
    {"[Section]", nullptr, nullptr, true},
    {"Key=1\x01", nullptr, nullptr, true},
    {"Key=\x7f", nullptr, nullptr, true},
    {"Key=\xff\xfe", nullptr, nullptr, true},  // not UTF-8
    {"Key=\xd0", nullptr, nullptr, true},      // a cut UTF-8 sequence
};

// Besides the key and value, each case checks that serialize returns the parsed bytes unchanged,
// whether the line was an option, a comment, a blank line or a problem.
TEST(OptionsFile, EachKindOfLine) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.line);
        OptionsFile f;
        // A "\n" is appended so that each line is complete, and the serialize check expects it
        // back.
        f.parse(QByteArray(c.line) + "\n");
        if (c.key) {
            EXPECT_EQ(f.keys(), QStringList{QString::fromUtf8(c.key)});
            EXPECT_EQ(f.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value));
        } else {
            EXPECT_TRUE(f.keys().isEmpty());
        }
        EXPECT_EQ(f.problems().size(), c.problem ? 1 : 0) << f.problems().join('\n').toStdString();
        // Written back as it was read.
        EXPECT_EQ(f.serialize(), QByteArray(c.line) + "\n");
    }
}

TEST(OptionsFile, NulInALineMakesItNoOption) {
    OptionsFile f;
    // The length must be given because the literal holds a NUL byte. Fifteen bytes stop just
    // before the final "\n", so Other=2 is also a last line without a line end.
    f.parse(QByteArray("Key=1\0x\nOther=2\n", 15));
    EXPECT_FALSE(f.value("Key"));
    EXPECT_EQ(f.value("Other"), QStringLiteral("2"));
    EXPECT_EQ(f.problems().size(), 1);
}

TEST(OptionsFile, TypedValues) {
    OptionsFile f;
    // 99999999999 is beyond a 32-bit int, so I4 checks overflow rather than range.
    f.parse("B1=1\nB2=Yes\nB3=off\nB4=2\nI1=42\nI2=-7\nI3=4x\nI4=99999999999\n");
    EXPECT_TRUE(f.boolValue("B1", false));
    EXPECT_TRUE(f.boolValue("B2", false));
    EXPECT_FALSE(f.boolValue("B3", true));
    // A value outside the recognised true and false words, such as 2, returns whichever fallback
    // the caller gives.
    EXPECT_TRUE(f.boolValue("B4", true)) << "an odd value gives the fallback";
    EXPECT_FALSE(f.boolValue("B4", false));
    EXPECT_FALSE(f.boolValue("Missing", false));
    EXPECT_EQ(f.intValue("I1", 0, 0, 100), 42);
    EXPECT_EQ(f.intValue("I2", 5, 0, 100), 5) << "out of range";
    EXPECT_EQ(f.intValue("I2", 5, -10, 100), -7);
    EXPECT_EQ(f.intValue("I3", 5, 0, 100), 5);
    EXPECT_EQ(f.intValue("I4", 5, 0, 100), 5);
}

// With twin lines, value reads the later one, keys lists A only once in first-seen order, and
// setValue rewrites only that later line while the earlier A=1 stays as it was.
TEST(OptionsFile, TheLastOfTwinLinesWinsAndIsTheOneSet) {
    OptionsFile f;
    f.parse("A=1\nB=x\nA=2\n");
    EXPECT_EQ(f.value("A"), QStringLiteral("2"));
    EXPECT_EQ(f.keys(), (QStringList{"A", "B"}));
    ASSERT_TRUE(f.setValue("A", "3"));
    EXPECT_EQ(f.serialize(), QByteArray("A=1\nB=x\nA=3\n"));
    EXPECT_EQ(f.value("A"), QStringLiteral("3"));
}

// Comments, bad lines, options of a later version and a last line without its line end all
// stay; only the option set changes, and a new one is appended.
TEST(OptionsFile, WritingBackLosesNothing) {
    OptionsFile f;
    const QByteArray before =
        "# mine\r\nFutureOption=abc\r\nnot an option\nNotifyNewSong=0\n\n  ;x\nLast=1";
    f.parse(before);
    ASSERT_TRUE(f.setBool("NotifyNewSong", true));
    // setValue trims the value and turns the newline into a blank, so the value stays on one line.
    // The new line is added after a "\n" is supplied for the unterminated Last=1, and it ends with
    // a plain "\n" even though parts of the file use CR LF.
    ASSERT_TRUE(f.setValue("New", "  two\nlines\t"));
    EXPECT_EQ(f.serialize(),
              QByteArray("# mine\r\nFutureOption=abc\r\nnot an option\nNotifyNewSong=1\n\n  ;x\n"
                         "Last=1\nNew=two lines\n"));
    // Parsing the output again shows that the written file reads back with the same values.
    OptionsFile again;
    again.parse(f.serialize());
    EXPECT_EQ(again.value("New"), QStringLiteral("two lines"));
    EXPECT_TRUE(again.boolValue("NotifyNewSong", false));
    EXPECT_EQ(again.value("FutureOption"), QStringLiteral("abc"));
}

// setValue refuses the same kinds of key that parsing rejects: empty, with a blank, with '=',
// starting with '#', or non-ASCII. A refused key writes nothing at all.
TEST(OptionsFile, BadKeysAreRefused) {
    OptionsFile f;
    for (const char* key : {"", "a b", "a=b", "#a", "ключ"})
        EXPECT_FALSE(f.setValue(key, "1")) << key;
    EXPECT_TRUE(f.serialize().isEmpty());
    EXPECT_FALSE(f.value(""));
}

TEST(OptionsFile, AByteOrderMarkIsNotPartOfTheFirstKey) {
    OptionsFile f;
    // Only a byte order mark at the very start of the file is skipped; a mark at the start of a
    // later line makes that line's key invalid, and serialize keeps both marks.
    f.parse("\xEF\xBB\xBFNotifyNewSong=1\n\xEF\xBB\xBFSecond=1\n");
    EXPECT_TRUE(f.boolValue("NotifyNewSong", false));
    EXPECT_FALSE(f.value("Second")) << "a mark elsewhere is part of the line";
    EXPECT_EQ(f.serialize(), QByteArray("\xEF\xBB\xBFNotifyNewSong=1\n\xEF\xBB\xBFSecond=1\n"));
}

// Reading stops at MaxFileBytes, so options after that point are lost, and the cut counts as
// exactly one problem. A line longer than MaxLineBytes is not an option, yet the line after it
// still reads.
TEST(OptionsFile, AHugeFileIsReadUpToItsCap) {
    QByteArray bytes = "First=1\n";
    const QByteArray filler = "# " + QByteArray(100, 'x') + "\n";
    while (bytes.size() < OptionsFile::MaxFileBytes - 4) bytes += filler;
    bytes += "Cut=123456789\nAfter=1\n";  // "Cut" straddles the cap
    OptionsFile f;
    f.parse(bytes);
    EXPECT_EQ(f.value("First"), QStringLiteral("1"));
    EXPECT_FALSE(f.value("Cut"));
    EXPECT_FALSE(f.value("After"));
    EXPECT_EQ(f.problems().size(), 1);
    const QByteArray longLine = "Long=" + QByteArray(OptionsFile::MaxLineBytes, 'v') + "\nOk=1\n";
    f.parse(longLine);
    EXPECT_FALSE(f.value("Long"));
    EXPECT_EQ(f.value("Ok"), QStringLiteral("1"));
}

TEST(OptionsFile, LoadAndSave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OptionsFile f(dir.filePath("Tembrola.conf"));
    // A missing file loads as empty and is not an error; save then creates the file without read
    // or write rights for group or others.
    EXPECT_TRUE(f.load()) << "a missing file is no error";
    EXPECT_TRUE(f.keys().isEmpty());
    ASSERT_TRUE(f.setBool("NotifyNewSong", true));
    ASSERT_TRUE(f.save());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFile::permissions(f.path()) & others) << "readable by others";
    OptionsFile g(f.path());
    ASSERT_TRUE(g.load());
    EXPECT_TRUE(g.boolValue("NotifyNewSong", false));

    // A folder in its place cannot be read: no options, and the reason.
    OptionsFile folder(dir.path());
    QString error;
    folder.parse("A=1\n");
    // A failed load reports a reason and also drops the A=1 parsed just before it, so stale
    // options never outlive a failed read.
    EXPECT_FALSE(folder.load(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(folder.keys().isEmpty());
    // A write into a folder that is not there fails with the reason.
    OptionsFile elsewhere(dir.filePath("missing-folder/Tembrola.conf"));
    elsewhere.setBool("A", true);
    error.clear();
    // save does not create missing parent folders; it fails and fills in the reason.
    EXPECT_FALSE(elsewhere.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
