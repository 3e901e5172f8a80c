#include "app/early_start.h"

#include "audio/bass.h"
#include "stations/station_presets.h"

namespace {
// Long enough for a start-up on a busy machine; the connection is closed if it is not taken.
constexpr DWORD kKeepMs = 10000;
// The archive button plays its archive's last link, read later by the start-up.
constexpr int kArchiveButton = 4;
}  // namespace

QByteArray startupStationUrl(const ReadContext& ctx) {
    TSettings settings;
    peekSettings(settings, ctx);
    const QString folder = dataFolder(settings, ctx);
    int station = -1;
    if (StationPresets::hasResumeMarker(folder))
        station = StationPresets::peekResumeMarker(folder);
    else if (settings.AutoRunStation == 1)
        station = settings.AutoPlayStation;
    if (!StationPresets::isButton(station) || station == kArchiveButton) return {};
    StationPresets stations;
    stations.readButtonFiles(folder, settings.LengthNameStationOnBtn);
    return stations.row(station).url;
}

void openStartupStationEarly(const ReadContext& ctx) {
    const QByteArray url = startupStationUrl(ctx);
    if (!url.isEmpty()) tembrolaOpenEarly(url.constData(), kKeepMs);
}
