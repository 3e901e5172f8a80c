#pragma once
#include <QByteArray>

// Connects to a station's link ahead of the player (usable before the output is open): when
// the player then connects to the same link, it takes this connection over instead of making
// another; otherwise the connection is dropped unused, at the latest a few seconds after it
// was made.
void openConnectionEarly(const QByteArray& url);
