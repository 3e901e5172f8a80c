#pragma once
// Short sounds of the program's own (the click of the autostart item), played through the
// sound server on a worker thread: the caller never waits, whether or not the radio's output
// is open, and nothing happens when no sound server answers (none is started for it).
#include <QByteArray>
#include <QString>
#include <vector>

namespace clicksound {

// A PCM WAVE read into interleaved 16-bit frames; empty samples when the bytes are no
// 16-bit PCM WAVE.
struct Wave {
    int rate = 0;
    int channels = 0;
    std::vector<qint16> samples;
};
Wave parseWave(const QByteArray& bytes);

// Plays the WAVE `bytes` without waiting. False when they are no 16-bit PCM WAVE (nothing
// is played then); true does not mean that a sound server answered.
bool play(const QByteArray& bytes);
// Plays a WAVE of the resources (":/sounds/…"); false when it is missing.
bool playResource(const QString& path);

}  // namespace clicksound
