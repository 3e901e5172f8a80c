// A button-set file (".btn", a ZIP archive) as chosen by the user, read back: only plain
// file names of bounded size may come out of it, and only with at least one button's file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fuzz_input.h"
#include "stations/button_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the system offers it: the files are written and synced on every run.
    static QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/tembrola-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/tembrola-fuzz-XXXXXX"));
    FUZZ_CHECK(root.isValid());
    const QString path = root.path() + "/set.btn";
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    QString error;
    const std::optional<buttonsets::ButtonSet> set = buttonsets::readButtonSet(path, &error);
    FUZZ_CHECK(set.has_value() || !error.isEmpty());
    if (!set) return 0;
    bool anyButtonFile = false;
    qint64 total = 0;
    for (const buttonsets::ButtonSet::Entry& e : set->entries) {
        FUZZ_CHECK(!e.name.isEmpty() && !e.name.contains(QLatin1Char('/')) &&
                   !e.name.contains(QLatin1Char('\\')) && e.name != ".." && e.name != ".");
        FUZZ_CHECK(e.bytes.size() <= buttonsets::MaxEntrySize);
        anyButtonFile = anyButtonFile || buttonsets::isButtonFileName(e.name);
        total += e.bytes.size();
    }
    // A set always holds a button's file, and never more than the limit in all.
    FUZZ_CHECK(anyButtonFile);
    FUZZ_CHECK(total <= buttonsets::MaxArchiveSize);
    return 0;
}
