#pragma once
// The station archive behind the "URLBox" button: MyStations.inf in the data folder, a list
// of stream links the user collects in the text editor. Its first 14 lines are a header,
// every later line is an entry, and the button plays the last one. The file is created from
// the built-in default text when it is missing, and read on a worker thread of its own; the
// finished list reaches the GUI thread in one piece. Where the list is needed before such a
// read has come in (a start-up that plays the button), it is read at once instead: the file
// is small and its read is bounded.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QThread;

namespace archive {

constexpr int HeaderLines = 14;
// What is read of the file at most; a longer file is read up to here.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// The default MyStations.inf, byte for byte.
QByteArray defaultText();
// MyStations.inf of a data folder (ending with '/').
QString filePath(const QString& dataFolder);
// The entries of an archive text: every line after the header, as 8-bit text. Lines end at
// CR LF, LF or CR; a line end after the last line adds no empty entry. A text of 14 lines or
// fewer has none.
QList<QByteArray> entries(const QByteArray& bytes);

struct ReadResult {
    bool created = false;  // the file was missing and has been written from the default
    QList<QByteArray> entries;
};
// Creates the file from the default when it is missing, then reads it. Errors are silent: a
// file that cannot be read, or is no regular file (a pipe, a device), gives no entries.
ReadResult createAndRead(const QString& path);
// The link the button would play now, without writing anything: the file's last entry, or
// the default text's when the file is missing; empty when the file has no entry.
QByteArray peekLastLink(const QString& path);

}  // namespace archive

// The archive's state on the GUI thread: the links as last read, and whether the file must
// be read again before the button plays (after the user opened it for editing).
class StationArchive : public QObject {
    Q_OBJECT
public:
    explicit StationArchive(QObject* parent = nullptr);
    // Waits for reads still running: they are short, and their results have nowhere to go.
    ~StationArchive() override;

    // Starts one read of MyStations.inf of dataFolder on a worker thread of lower priority
    // and returns at once. `play`: the read was asked for by a press of the button, which
    // plays when the list is in. fileMissing() is emitted first when the file is created.
    void read(const QString& dataFolder, bool play);
    bool isReading() const { return running_ > 0; }
    // Reads the file on the calling (GUI) thread and takes the list over at once, creating
    // the file when it is missing; for a start that needs the list before a read on the
    // worker could hand it over. Reads still running hand theirs over later as usual.
    void readNow(const QString& dataFolder);

    const QList<QByteArray>& links() const { return links_; }
    bool hasLinks() const { return !links_.isEmpty(); }
    QByteArray lastLink() const { return links_.isEmpty() ? QByteArray() : links_.last(); }

    bool reloadPending() const { return reloadPending_; }
    void setReloadPending(bool on) { reloadPending_ = on; }

signals:
    // The file is missing and is being created (the button waits until readFinished).
    void fileMissing();
    // A read is done, its list taken over and a pending reload cleared; `play`: as given
    // to read().
    void readFinished(bool play);

private:
    void takeOver(const archive::ReadResult& result, bool play);
    void apply(const archive::ReadResult& result);

    QList<QByteArray> links_;  // complete lists only, replaced on the GUI thread
    bool reloadPending_ = false;
    int running_ = 0;
    QList<QPointer<QThread>> threads_;
};
