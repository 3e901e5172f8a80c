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

// Writes a ZIP file with the given raw entry names and contents (Deflate).
void writeZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    int err = 0;
    zip_t* za = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* s = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_NE(s, nullptr);
        const zip_int64_t i = zip_file_add(za, name.constData(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << name.constData();
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
    }
    ASSERT_EQ(zip_close(za), 0);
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
    EXPECT_TRUE(writeButtonSet(*h, buttonFolder(data())));
    EXPECT_TRUE(writeButtonSet(*b, buttonFolder(data())));
    EXPECT_EQ(QDir(buttonFolder(data())).entryList(QDir::Files), (QStringList{"4.ini", "5.ini"}));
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
