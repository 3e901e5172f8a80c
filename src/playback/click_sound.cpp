/*
 * Parses a 16-bit PCM WAVE and plays it through a PulseAudio connection of its own, on a thread of
 * the global pool. play parses first and hands a shared Wave to the pool only when samples were
 * found. playNow opens a context and a stream at the wave's rate and channel count, converts the
 * samples to floats and blocks until the stream has drained.
 */
#include "playback/click_sound.h"

#include <QFile>
#include <QThreadPool>
#include <QtEndian>
#include <atomic>
#include <memory>

#include "audio/pulse_output.h"

namespace clicksound {

namespace {
quint32 le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Plays on the calling thread until the sound is over (or the server goes away).
void playNow(const Wave& wave) {
    audio::PulseContext context;
    if (!context.open(1000, false)) return;
    // The same always-false flag goes to open, write and drain, so none of them is ever cancelled.
    const std::atomic<bool> never{false};
    audio::PulseStream stream(context);
    if (!stream.open(uint32_t(wave.rate), uint32_t(wave.channels), 100, never)) return;
    std::vector<float> frames(wave.samples.size());
    // Dividing by 32768 maps -32768…32767 onto -1.0 up to just under 1.0.
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = float(wave.samples[i]) / 32768.0f;
    if (stream.write(frames.data(), frames.size() / size_t(wave.channels), never))
        stream.drain(never);
    stream.close();
}
}  // namespace

Wave parseWave(const QByteArray& b) {
    Wave wave;
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return wave;
    int rate = 0, channels = 0, bits = 0, format = 0;
    // Chunks are walked in order, so a fmt chunk must come before data. Data before any fmt sees
    // format 0 and fails, and a declared size that runs past the end fails the whole parse.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = le32(b, at + 4);
        const qsizetype body = at + 8;
        if (size > b.size() - body) return Wave{};
        if (id == "fmt " && size >= 16) {
            format = le16(b, body);
            channels = le16(b, body + 2);
            rate = int(le32(b, body + 4));
            bits = le16(b, body + 14);
        } else if (id == "data") {
            if (format != 1 || bits != 16 || channels < 1 || channels > 8 || rate < 1000 ||
                rate > 192000)
                return Wave{};
            // A trailing partial frame is dropped: 1003 data bytes in stereo give 250 frames,
            // which is 500 samples.
            const qsizetype frames = size / (2 * channels);
            wave.rate = rate;
            wave.channels = channels;
            wave.samples.resize(size_t(frames * channels));
            for (size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] = qint16(le16(b, body + qsizetype(i) * 2));
            return wave;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return Wave{};
}

bool play(const QByteArray& bytes) {
    auto wave = std::make_shared<Wave>(parseWave(bytes));
    // An empty sample list means the parse failed, and then nothing is queued.
    if (wave->samples.empty()) return false;
    // The application's pool finishes its work before the application ends.
    QThreadPool::globalInstance()->start([wave] { playNow(*wave); });
    return true;
}

bool playResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return play(f.readAll());
}

}  // namespace clicksound
