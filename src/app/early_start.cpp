#include "app/early_start.h"

#include "playback/early_connection.h"
#include "stations/station_archive.h"
#include "stations/station_presets.h"

QByteArray startupStationUrl(const ReadContext& ctx) {
    Settings settings;
    peekSettings(settings, ctx);
    const QString folder = dataFolder(settings, ctx);
    int station = -1;
    if (StationPresets::hasResumeMarker(folder))
        station = StationPresets::peekResumeMarker(folder);
    else if (settings.AutoRunStation == 1)
        station = settings.AutoPlayStation;
    if (!StationPresets::isButton(station)) return {};
    // Connections through a proxy wait for the start-up, which sets the proxy up: the early
    // connection would go direct.
    if (settings.UseProxy == 1) return {};
    // The archive button plays the archive's last link.
    if (station == StationPresets::ArchiveButton)
        return archive::peekLastLink(archive::filePath(folder));
    StationPresets stations;
    stations.readButtonFiles(folder, settings.LengthNameStationOnBtn);
    return stations.row(station).url;
}

void openStartupStationEarly(const ReadContext& ctx) {
    openConnectionEarly(startupStationUrl(ctx));
}
