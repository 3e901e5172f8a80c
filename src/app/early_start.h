#pragma once
// The station the start-up will play, worked out before the application object exists, so
// that its connection is made while the window is still being built.
#include <QByteArray>

#include "app/settings_file.h"

// The link of the station the start-up of this run will start (the restart marker's, or the
// start-up station when the settings ask for one; for the archive button the archive's last
// link), from the files as they are now; nothing is written or deleted. Empty when no
// station will start, it has no link, or the settings send connections through a proxy.
QByteArray startupStationUrl(const ReadContext& ctx);

// Opens the connection to that station ahead of time; when the start-up later connects to
// the same link it takes this connection over, and otherwise it is dropped unused.
void openStartupStationEarly(const ReadContext& ctx);
