#include "stations/station_presets.h"

#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"

namespace {
QString fixPlayPath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("fixplay.tmp");
}
}  // namespace

void StationPresets::readButtonFiles(const QString& dataFolder, int captionLength) {
    const QString dir = dataFolder + "StationsBtn/";
    for (int i = 0; i < 20; ++i) {
        QFile file(dir + QString::number(i) + ".ini");
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Text after line 3 is ignored; a few kilobytes are plenty for three lines.
        const QByteArray bytes = file.read(64 * 1024);
        const ButtonFile bf = parseButtonFile(bytes, i, captionLength);
        StationRow& r = row(i);
        r.url = bf.url;
        if (i == 4) continue;
        r.caption = bf.caption;
        r.name = bf.name;
    }
}

bool StationPresets::hasResumeMarker(const QString& dataFolder) {
    return QFileInfo::exists(fixPlayPath(dataFolder));
}

int StationPresets::takeResumeMarker(const QString& dataFolder) {
    QFile file(fixPlayPath(dataFolder));
    if (!file.open(QIODevice::ReadOnly)) return -1;  // no button: nothing starts
    const int station = parseFixPlay(file.readLine(64));
    file.close();
    file.remove();
    return station;
}

int StationPresets::peekResumeMarker(const QString& dataFolder) {
    QFile file(fixPlayPath(dataFolder));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return parseFixPlay(file.readLine(64));
}

void StationPresets::writeResumeMarker(const QString& dataFolder, int station) {
    // The new copy reads the marker at once: it must never find half of one.
    writeFileAtomically(fixPlayPath(dataFolder), fixPlayText(station));
}
