#pragma once
// The update check: the version file fetched over HTTP (through the proxy of the settings)
// on a worker thread, and the rules that compare versions and build the download link.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace update {

// The path of the version file on the update server, and of the page about the program
// (on the update server and on the home site).
inline const QString kVersionFilePath = QStringLiteral("/wavedeck/ver.txt");
inline const QString kProgramPagePath = QStringLiteral("/summ/#wavedeck");

// How a request reaches the server. `use` false: the system's own proxy settings (the
// usual proxy variables of the environment).
struct HttpProxy {
    bool use = false;
    QString address, port, login;
    QByteArray password;  // plain
};

// The body of `url` (whatever the status), at most maxBytes of it; empty when nothing
// could be fetched. Never from a cache; user agent "Mozilla/5.0". Through a proxy that
// answers 407 the request is sent once more with the login and password, and no further.
// `abort` (may be null) ends the transfer early when set. Certificates of https servers are
// always checked: against the system's authorities, or against those of the PEM file
// `caFile` alone when one is named (a test's own server).
QByteArray httpGetText(const QString& url, const HttpProxy& proxy,
                       const std::atomic<bool>* abort = nullptr, int maxBytes = 64 * 1024,
                       const QString& caFile = QString());

// Four whole numbers "major.minor.release.build" each, compared number by number: true
// exactly when `server` is the later one. A text that is not four plain numbers (an empty
// part, a missing ".", a line end after the last number) makes the answer false.
bool isNewerVersion(const QString& current, const QString& server);

// The server's page answered instead of the version file.
bool isWebPage(const QString& serverVersion);

// Where the new version is downloaded: server + "/wavedeck/Tembrola" + suffix + ".zip".
QString downloadLink(const QString& server, const QString& serverVersion, bool portable);

// Runs checks on worker threads and hands each result to the GUI thread (finished). The
// destructor stops the transfers still running and waits (briefly) for their threads.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;
    // Starts one check of server + kVersionFilePath; returns at once. The proxy is a copy
    // taken now, on the calling thread. Returns the check's number (1, 2, ...).
    quint64 check(const QString& server, const HttpProxy& proxy);

signals:
    // On the thread the checker lives on: the body of the version file as UTF-8.
    void finished(quint64 check, const QString& serverVersion);

private:
    struct Shared {
        std::mutex m;
        std::condition_variable idle;
        UpdateChecker* receiver = nullptr;  // null once the checker is gone
        int running = 0;
        std::atomic<bool> abort{false};
    };
    std::shared_ptr<Shared> shared_;
    quint64 started_ = 0;
};

}  // namespace update
