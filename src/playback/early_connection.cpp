#include "playback/early_connection.h"

#include "audio/bass.h"

namespace {
// Long enough for a start-up on a busy machine.
constexpr DWORD kKeepMs = 10000;
}  // namespace

void openConnectionEarly(const QByteArray& url) {
    if (!url.isEmpty()) tembrolaOpenEarly(url.constData(), kKeepMs);
}
