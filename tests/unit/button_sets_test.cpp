// Button sets and their backups: what a packed set holds, how the backups rotate, and that
// a set read back never writes outside StationsBtn and an unreadable file is refused whole.
#include "stations/button_sets.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "test_files.h"
#include "test_zip.h"

namespace {

using namespace buttonsets;

// A ZIP file's entries: name → (compression method, bytes).
struct ZipEntry {
    QString name;
    int method;
    QByteArray bytes;
};

QList<ZipEntry> zipEntries(const QString& path) {
    QList<ZipEntry> out;
    int err = 0;
    zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        out.append({QString::fromUtf8(st.name), int(st.comp_method), bytes});
    }
    zip_discard(za);
    return out;
}

void writeZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    ASSERT_TRUE(testsupport::writeZip(path, entries)) << path.toStdString();
}

class ButtonSets : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data() const { return dir.path() + "/data/"; }
    void SetUp() override {
        QDir().mkpath(buttonFolder(data()));
        QDir().mkpath(backupFolder(data()));
    }
    void put(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(testsupport::writeFile(path, bytes));
    }
    QByteArray read(const QString& path) const { return testsupport::readFile(path); }
    QString btn(int i) const { return buttonFolder(data()) + QString::number(i) + ".ini"; }
    void putButton(int i, const QByteArray& bytes) {
        put(buttonFolder(data()) + QString::number(i) + ".ini", bytes);
    }
    // Every file below the temporary folder with its content.
    std::map<QString, QByteArray> tree() const {
        std::map<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            files[p] = read(p);
        }
        return files;
    }
    std::set<int> copies() const {
        std::set<int> ks;
        for (int k = 1; k <= 30; ++k)
            if (QFileInfo::exists(backupCopyPath(data(), k))) ks.insert(k);
        return ks;
    }
};

TEST_F(ButtonSets, ASetHoldsTheButtonFilesPresentInIndexOrderDeflated) {
    putButton(15, "Fifteen\r\nF\r\nhttp://f/\r\n");
    putButton(2, "Two\r\nT\r\nhttp://t/\r\n");
    put(buttonFolder(data()) + "notes.txt", "not a button");
    put(buttonFolder(data()) + "25.ini", "not a button either");
    const QString file = dir.path() + "/set.btn";
    ASSERT_EQ(packButtonSet(data(), file, 10), PackResult::Written);
    const QList<ZipEntry> entries = zipEntries(file);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "2.ini");
    EXPECT_EQ(entries[0].bytes, "Two\r\nT\r\nhttp://t/\r\n");
    EXPECT_EQ(entries[1].name, "15.ini");
    for (const ZipEntry& e : entries) EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name.toStdString();
    // Read back: the same two files.
    const auto set = readButtonSet(file);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->entries.size(), 2);
    EXPECT_EQ(set->entries[1].name, "15.ini");
    EXPECT_EQ(set->entries[1].bytes, "Fifteen\r\nF\r\nhttp://f/\r\n");
}

TEST_F(ButtonSets, NothingIsWrittenOrRotatedWithoutButtonFiles) {
    put(mainBackupPath(data()), "main");
    const QString file = dir.path() + "/set.btn";
    EXPECT_EQ(packButtonSet(data(), file, 10), PackResult::NoFiles);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(copies().empty());
    QDir(buttonFolder(data())).removeRecursively();
    EXPECT_EQ(packButtonSet(data(), file, 10), PackResult::NoFiles);
    EXPECT_TRUE(copies().empty());
}

TEST_F(ButtonSets, BackupsRotateUpToTheirCount) {
    const struct {
        const char* what;
        int count;
        bool main;
        std::set<int> before;
        std::set<int> after;
        int copyOfMain;         // the copy that holds the old main backup afterwards; 0: none
        const char* firstCopy;  // what copy 1 holds afterwards
    } cases[] = {
        {"no main backup: nothing copied", 10, false, {}, {}, 0, ""},
        {"first copy", 10, true, {}, {1}, 1, "main"},
        {"next free number", 10, true, {1, 2}, {1, 2, 3}, 3, "copy 1"},
        {"a gap is filled", 10, true, {2}, {1, 2}, 1, "main"},
        // The oldest goes, the others move down one number.
        {"count 3 with copies 1 and 2", 3, true, {1, 2}, {1, 2}, 2, "copy 2"},
        {"count 10 keeps nine copies",
         10,
         true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         9,
         "copy 2"},
        {"count 2 keeps one copy", 2, true, {1}, {1}, 1, "main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(backupFolder(data())).removeRecursively();
        QDir().mkpath(backupFolder(data()));
        if (c.main) put(mainBackupPath(data()), "main");
        for (int k : c.before) put(backupCopyPath(data(), k), "copy " + QByteArray::number(k));
        rotateBackups(data(), c.count);
        EXPECT_EQ(copies(), c.after);
        if (c.copyOfMain) {
            EXPECT_EQ(read(backupCopyPath(data(), c.copyOfMain)), "main");
        }
        EXPECT_EQ(read(backupCopyPath(data(), 1)), QByteArray(c.firstCopy));
        EXPECT_EQ(read(mainBackupPath(data())), c.main ? "main" : "");
    }
    // Ten packings with the default count never leave more than nine copies.
    QDir(backupFolder(data())).removeRecursively();
    QDir().mkpath(backupFolder(data()));
    putButton(0, "a\r\nb\r\nc\r\n");
    for (int n = 0; n < 12; ++n) {
        QString error;
        ASSERT_EQ(backUpAndClearButtonFiles(data(), 10, &error).pack, PackResult::Written)
            << error.toStdString();
        putButton(0, "round " + QByteArray::number(n));
    }
    EXPECT_EQ(copies().size(), 9u);
    EXPECT_EQ(copies().count(10), 0u);
}

TEST_F(ButtonSets, ABackupThatCannotBeWrittenDeletesNothing) {
    putButton(3, "x");
    QDir(backupFolder(data())).removeRecursively();
    QString error;
    const BackUpResult r = backUpAndClearButtonFiles(data(), 10, &error);
    EXPECT_EQ(r.pack, PackResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(r.filesRemoved);
    EXPECT_EQ(read(buttonFolder(data()) + "3.ini"), "x");
}

TEST_F(ButtonSets, ClearingDeletesEveryIniFileOfTheFolder) {
    EXPECT_FALSE(clearButtonFiles(buttonFolder(data())));
    putButton(0, "a");
    put(buttonFolder(data()) + "extra.ini", "b");
    put(buttonFolder(data()) + "keep.txt", "c");
    EXPECT_TRUE(clearButtonFiles(buttonFolder(data())));
    EXPECT_EQ(QDir(buttonFolder(data())).entryList(QDir::Files), QStringList{"keep.txt"});
}

// Hostile or broken files: entries that would land outside the folder or inflate beyond
// any button file are left out; a file that is no readable ZIP is refused as a whole.
TEST_F(ButtonSets, HostileArchivesNeverWriteOutsideTheFolderAndBrokenOnesAreRefused) {
    const QString good = dir.path() + "/good.btn";
    writeZip(good, {{"1.ini", "One\r\n"}, {"7.ini", "Seven\r\n"}});
    const QByteArray goodBytes = read(good);

    const QString hostile = dir.path() + "/hostile.btn";
    writeZip(hostile, {{"../../escaped.ini", "x"},
                       {"/tmp/tembrola-absolute.ini", "x"},
                       {"sub/inside.ini", "x"},
                       {"..\\back.ini", "x"},
                       {"C:evil.ini", "x"},
                       {"..", "x"},
                       {"folder/", ""},
                       {"4.ini", "Four\r\n"}});
    const QString bomb = dir.path() + "/bomb.btn";
    writeZip(bomb, {{"0.ini", QByteArray(100 * 1024 * 1024, '\0')}, {"5.ini", "Five\r\n"}});

    const auto h = readButtonSet(hostile);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->entries.size(), 1);
    EXPECT_EQ(h->entries[0].name, "4.ini");
    const auto b = readButtonSet(bomb);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->entries.size(), 1);
    EXPECT_EQ(b->entries[0].name, "5.ini");
    EXPECT_EQ(installButtonSet(*h, data(), 10), InstallResult::Installed);
    EXPECT_EQ(QDir(buttonFolder(data())).entryList(QDir::Files), QStringList{"4.ini"});
    EXPECT_EQ(installButtonSet(*b, data(), 10), InstallResult::Installed);
    EXPECT_EQ(QDir(buttonFolder(data())).entryList(QDir::Files), QStringList{"5.ini"});
    EXPECT_FALSE(QFileInfo::exists("/tmp/tembrola-absolute.ini"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escaped.ini"));
    EXPECT_FALSE(QFileInfo::exists(data() + "escaped.ini"));

    const struct {
        const char* what;
        QByteArray bytes;
    } broken[] = {
        {"truncated", goodBytes.left(goodBytes.size() - 30)},
        {"cut in half", goodBytes.left(goodBytes.size() / 2)},
        {"not a ZIP file", "1.ini\r\nOne\r\n"},
        {"empty", QByteArray()},
        {"damaged entry data",
         [&] {
             QByteArray d = goodBytes;
             d[40] = char(d[40] ^ 0x5A);  // inside the first entry's compressed bytes
             return d;
         }()},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + "/broken.btn";
        put(path, c.bytes);
        QString error;
        EXPECT_FALSE(readButtonSet(path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(readButtonSet(dir.path() + "/missing.btn"));
}

// A loaded set takes StationsBtn's place whole: the old button files go (into the main
// backup), what else the folder held stays, and nothing is left beside it.
TEST_F(ButtonSets, ALoadedSetReplacesTheFolderWhole) {
    const QString file = dir.path() + "/set.btn";
    putButton(1, "One\r\n");
    putButton(9, "Nine\r\n");
    ASSERT_EQ(packButtonSet(data(), file, 10), PackResult::Written);
    const auto set = readButtonSet(file);
    ASSERT_TRUE(set);
    // Elsewhere: the folder that StationsBtn may be a link to.
    const QString elsewhere = dir.path() + "/elsewhere";
    QDir().mkpath(elsewhere);

    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "StationsBtn is a link to a folder" : "StationsBtn is a folder");
        QDir(buttonFolder(data())).removeRecursively();
        QDir(backupFolder(data())).removeRecursively();
        QDir().mkpath(backupFolder(data()));
        const QString real = linked ? elsewhere + "/StationsBtn" : buttonFolder(data());
        QDir().mkpath(real);
        if (linked) {
            ASSERT_TRUE(QFile::link(real, data() + "StationsBtn"));
        }
        putButton(3, "Three\r\n");
        putButton(12, "Twelve\r\n");
        put(buttonFolder(data()) + "notes.txt", "mine");
        put(buttonFolder(data()) + "old/4.ini", "kept in a folder of its own");
        ASSERT_TRUE(QFile::link("notes.txt", buttonFolder(data()) + "notes-link"));
        QFile(buttonFolder(data()) + "notes.txt").setPermissions(QFile::ReadOwner);

        QString error;
        ASSERT_EQ(installButtonSet(*set, data(), 10, &error), InstallResult::Installed)
            << error.toStdString();
        QDir folder(buttonFolder(data()));
        EXPECT_EQ(
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"1.ini", "9.ini", "notes-link", "notes.txt", "old"}));
        EXPECT_EQ(read(btn(1)), "One\r\n");
        EXPECT_EQ(read(buttonFolder(data()) + "old/4.ini"), "kept in a folder of its own");
        EXPECT_TRUE(QFileInfo(buttonFolder(data()) + "notes-link").isSymLink());
        EXPECT_EQ(QFileInfo(buttonFolder(data()) + "notes-link").canonicalFilePath(),
                  QFileInfo(buttonFolder(data()) + "notes.txt").canonicalFilePath());
        EXPECT_EQ(QFile(buttonFolder(data()) + "notes.txt").permissions() & 0x7077,
                  QFile::ReadOwner);
        const auto backup = readButtonSet(mainBackupPath(data()));
        ASSERT_TRUE(backup);
        ASSERT_EQ(backup->entries.size(), 2);
        EXPECT_EQ(backup->entries[0].name, "3.ini");
        EXPECT_EQ(backup->entries[1].name, "12.ini");
        // Nothing of the way there is left beside the folder.
        EXPECT_EQ(QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"StationsBtn", "StationsBtn_BackUp"}));
        EXPECT_EQ(QFileInfo(data() + "StationsBtn").isSymLink(), linked);
        if (linked) {
            EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{"StationsBtn"});
        }
    }
}

// Both ways of putting a folder in place: the exchange in one step, and the two renames of a
// file system that cannot exchange.
TEST_F(ButtonSets, AFolderTakesTheOthersPlace) {
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchanged" : "renamed");
        const QString target = dir.path() + "/target", fresh = dir.path() + "/fresh";
        QDir(target).removeRecursively();
        put(target + "/old.ini", "old");
        put(fresh + "/new.ini", "new");
        QString error;
        ASSERT_TRUE(replaceFolder(fresh, target, &error, exchange)) << error.toStdString();
        EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"new.ini"});
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"data", "target"}));
        // A target that is not there yet is simply made.
        QDir(target).removeRecursively();
        put(fresh + "/new.ini", "new");
        ASSERT_TRUE(replaceFolder(fresh, target, &error, exchange)) << error.toStdString();
        EXPECT_EQ(read(target + "/new.ini"), "new");
        // A fresh folder that is missing: the target stays as it was.
        EXPECT_FALSE(replaceFolder(fresh, target, &error, exchange));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read(target + "/new.ini"), "new");
    }
}

TEST_F(ButtonSets, AnArchiveIsWrittenWholeOrNotAtAll) {
    putButton(1, "One");
    // Over an old file: replaced in one piece, nothing left beside it.
    const QString target = dir.path() + "/sets/set.btn";
    put(target, "old archive");
    ASSERT_EQ(packButtonSet(data(), target, 10), PackResult::Written);
    EXPECT_EQ(zipEntries(target).size(), 1);
    EXPECT_EQ(QDir(dir.path() + "/sets").entryList(QDir::Files | QDir::Hidden),
              QStringList{"set.btn"});
    // A target that cannot be written: an error, and no file.
    QString error;
    EXPECT_EQ(packButtonSet(data(), dir.path() + "/missing/set.btn", 10, &error),
              PackResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing"));
}

}  // namespace
