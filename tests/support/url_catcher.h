#pragma once
// Receives what the desktop would be asked to open (a QDesktopServices URL handler).
#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace testsupport
