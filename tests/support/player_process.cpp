#include "player_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>

#include "test_paths.h"

namespace e2e {

QString run(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& args) {
    return run(QStringLiteral("xdotool"), args);
}

bool fixtureUp() {
    return !qEnvironmentVariable("ICECAST_PORT").isEmpty() &&
           !qEnvironmentVariable("DISPLAY").isEmpty();
}

QString mount(const char* path) {
    return "http://127.0.0.1:" + qEnvironmentVariable("ICECAST_PORT") + path;
}

void setTitle(const QString& song) {
    run("curl", {"-s", "-m", "5", "-u",
                 qEnvironmentVariable("ICECAST_ADMIN_USER") + ":" +
                     qEnvironmentVariable("ICECAST_ADMIN_PASSWORD"),
                 "http://127.0.0.1:" + qEnvironmentVariable("ICECAST_PORT") +
                     "/admin/metadata?mount=/mp3&mode=updinfo&song=" +
                     QString::fromLatin1(QUrl::toPercentEncoding(song))});
}

QString stationFile(const QString& caption, const QString& name, const QString& url) {
    return caption + "\r\n" + name + "\r\n" + url + "\r\n";
}

PlayerProcess::PlayerProcess(const std::map<QString, QByteArray>& files) {
    dir_ = dir.path();
    // A portable copy: its data folder is the folder it runs from.
    QFile::copy(QString::fromStdString(testpaths::playerBinary()), dir_ + "/tembrola");
    QFile::setPermissions(dir_ + "/tembrola",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir_).mkpath("run");
    QFile::setPermissions(dir_ + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const auto& [name, content] : files) {
        const QString path = dir_ + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(content);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TEMBROLA_DISPLAY_TRACE", dir_ + "/trace.txt");
    env.insert("XDG_RUNTIME_DIR", dir_ + "/run");  // its own single-instance lock
    env.insert("LC_ALL", "C.UTF-8");               // a decimal point in the status line
    // The copy is away from the build tree: it gets the decoder module from there.
    env.insert("TEMBROLA_MODULE_DIR",
               QString::fromStdString(testpaths::binaryDir() + "/lib/tembrola"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir_);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(dir_ + "/tembrola", {});
    process.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000 && window.isEmpty()) {
        window =
            xdotool({"search", "--onlyvisible", "--name", "^Tembrola [0-9]"}).section('\n', 0, 0);
        if (window.isEmpty()) QThread::msleep(200);
    }
    // The window shows first at its design place outside the screen, then moves to its
    // place: wait until it is on the screen and has settled.
    while (!window.isEmpty() && t.elapsed() < 15000) {
        const QString pos =
            xdotool({"getwindowgeometry", window}).section("Position: ", 1).section(' ', 0, 0);
        if (!pos.isEmpty() && pos.section(',', 0, 0).toInt() >= 0 &&
            pos.section(',', 1, 1).toInt() >= 0)
            break;
        QThread::msleep(100);
    }
    QThread::msleep(500);
}

PlayerProcess::~PlayerProcess() {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

QList<TraceLine> PlayerProcess::trace() const {
    QList<TraceLine> lines;
    QFile f(dir_ + "/trace.txt");
    if (!f.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.isEmpty()) {
            const QString s = QString::fromUtf8(l);
            lines.append({s.section('\t', 0, 0), s.section('\t', 1)});
        }
    return lines;
}

int PlayerProcess::waitFor(const std::function<bool(const TraceLine&)>& pred, int from,
                           int timeoutMs) {
    QElapsedTimer t;
    t.start();
    do {
        const auto lines = trace();
        for (int i = from; i < lines.size(); ++i)
            if (pred(lines[i])) return i;
        QThread::msleep(50);
    } while (t.elapsed() < timeoutMs);
    return -1;
}

int PlayerProcess::waitFor(const QString& what, const QString& text, int from, int timeoutMs) {
    return waitFor([&](const TraceLine& l) { return l.what == what && l.text == text; }, from,
                   timeoutMs);
}

void PlayerProcess::click(int x, int y) {
    xdotool(
        {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
}

QByteArray PlayerProcess::file(const QString& name) const {
    QFile f(dir_ + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace e2e
