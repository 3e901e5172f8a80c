/*
 * Fetches the update server's version file with libcurl and compares its version with the running
 * one. httpGetText sets up one easy handle and streams the body into a capped buffer through
 * onBody. onProgress cancels the transfer when the abort flag is set, and a proxy's 407 gets one
 * retry with the login. UpdateChecker::check runs httpGetText on a detached thread and posts the
 * result back with a queued call. The Shared block is held by the checker and by each thread, and
 * carries the mutex, the running count and the receiver pointer that the destructor clears.
 */
#include "platform/update_check.h"

#include <curl/curl.h>

#include <QMetaObject>
#include <chrono>
#include <thread>

namespace update {

namespace {

struct Body {
    QByteArray bytes;
    int max = 0;
};

// Returning fewer bytes than were offered makes curl end the transfer with a write error, so the
// body holds exactly max bytes. Example: max 65536 with 65000 stored leaves room 536, so a
// 1000-byte chunk appends 536 bytes and returns 0.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    const qsizetype room = body->max - body->bytes.size();
    if (static_cast<qsizetype>(n) > room) {
        body->bytes.append(data, room);
        return 0;  // enough: the transfer stops here
    }
    body->bytes.append(data, static_cast<qsizetype>(n));
    return n;
}

// A nonzero return makes curl abort the transfer, so a set flag takes effect at the next progress
// call. A null pointer never aborts.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

// A plain non-negative whole number that fits an int.
bool plainNumber(const QString& text, int& out) {
    // At most nine digits keeps the value below 1000000000, so toInt cannot overflow; signs,
    // spaces and any other characters are rejected.
    if (text.isEmpty() || text.size() > 9) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    out = text.toInt();
    return true;
}

bool splitVersion(QString text, int (&parts)[4]) {
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0 || !plainNumber(text.left(dot), parts[i])) return false;
        text.remove(0, dot + 1);
    }
    return plainNumber(text, parts[3]);
}

}  // namespace

QByteArray httpGetText(const QString& url, const HttpProxy& proxy, const std::atomic<bool>* abort,
                       int maxBytes, const QString& caFile) {
    CURL* e = curl_easy_init();
    if (!e) return {};
    Body body;
    body.max = maxBytes;
    const QByteArray u = url.toUtf8();
    const QByteArray proxyAddress = (proxy.address + QLatin1Char(':') + proxy.port).toUtf8();
    const QByteArray login = proxy.login.toUtf8();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(e, CURLOPT_URL, u.constData());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/5.0");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // NOSIGNAL stops curl from using signals for its timeouts, which matters when it runs on a
    // worker thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    // Progress callbacks are off unless this is cleared; clearing it is what lets onProgress see
    // the abort flag.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, abort);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = caFile.toLocal8Bit();
    if (!ca.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, ca.constData());
        // Clearing CAPATH makes the named file the only source of authorities.
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    if (proxy.use) {
        curl_easy_setopt(e, CURLOPT_PROXY, proxyAddress.constData());
        curl_easy_setopt(e, CURLOPT_NOPROXY, "");  // the proxy of the settings, for every host
    }
    curl_easy_perform(e);
    // A plain http request gets the proxy's 407 as its answer; for https the proxy answers
    // the CONNECT that opens the tunnel, and that answer is kept apart.
    long status = 0, connectStatus = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(e, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    const bool loginWanted = status == 407 || connectStatus == 407;
    // There is no retry after an abort, or when the system's proxy is in use, since no login is
    // known then. The first answer's body, the proxy's error page, is dropped so only the second
    // answer is returned.
    if (proxy.use && loginWanted && !(abort && abort->load())) {
        // The proxy wants the login: once more with it, and no further.
        body.bytes.clear();
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, login.constData());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password.constData());
        curl_easy_perform(e);
    }
    curl_easy_cleanup(e);
    // The header list is freed only after cleanup, because the handle refers to it until then.
    curl_slist_free_all(headers);
    return body.bytes;
}

bool isNewerVersion(const QString& current, const QString& server) {
    int c[4], s[4];
    if (!splitVersion(current, c) || !splitVersion(server, s)) return false;
    for (int i = 0; i < 4; ++i)
        if (s[i] != c[i]) return s[i] > c[i];
    return false;
}

bool isWebPage(const QString& serverVersion) {
    // Only the first six characters are compared, and the comparison is case-sensitive.
    return serverVersion.left(6) == QLatin1String("<html>");
}

QString downloadLink(const QString& server, const QString& serverVersion, bool portable) {
    QString suffix;
    if (isWebPage(serverVersion))
        suffix = portable ? QStringLiteral("_Portable") : QString();
    else
        suffix = (portable ? QStringLiteral("_Portable_") : QStringLiteral("_")) + serverVersion;
    return server + QStringLiteral("/wavedeck/Tembrola") + suffix + QStringLiteral(".zip");
}

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->receiver = this;
}

UpdateChecker::~UpdateChecker() {
    // Receiver is cleared under the mutex, so a thread that finishes later finds null and posts
    // nothing. Abort stops running transfers at their next progress call.
    std::unique_lock lk(shared_->m);
    shared_->receiver = nullptr;
    shared_->abort = true;
    // An aborted transfer ends within moments; a thread that does not (a name lookup
    // cannot be interrupted) finishes on its own later and touches nothing of ours.
    shared_->idle.wait_for(lk, std::chrono::seconds(3), [&] { return shared_->running == 0; });
}

quint64 UpdateChecker::check(const QString& server, const HttpProxy& proxy) {
    // Numbers start at 1 and grow with each call on this checker, so a finished signal can be
    // matched to the call that started it.
    const quint64 number = ++started_;
    {
        std::lock_guard lk(shared_->m);
        // The count is raised before the thread exists, so the destructor's wait cannot miss a
        // check that has just been started.
        ++shared_->running;
    }
    std::thread([shared = shared_, url = server + kVersionFilePath, proxy, number] {
        const QString version = QString::fromUtf8(httpGetText(url, proxy, &shared->abort));
        std::lock_guard lk(shared->m);
        // The post happens while the mutex is held, so the destructor cannot clear receiver
        // between the check and the post. Qt discards the queued call if the checker is deleted
        // before it runs.
        if (UpdateChecker* r = shared->receiver)
            QMetaObject::invokeMethod(
                r, [r, number, version] { emit r->finished(number, version); },
                Qt::QueuedConnection);
        // The count is lowered and the waiter notified under the same lock that guards the
        // destructor's wait predicate.
        --shared->running;
        shared->idle.notify_all();
    }).detach();
    return number;
}

}  // namespace update
