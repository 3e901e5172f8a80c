// Plays one stream through the engine with the spectrum analyser running on a paint box in
// a window, as the player does while a station plays, for a given number of seconds; then
// prints the frames drawn. Used by bench/spectrum_cpu.sh.
//
//   spectrum-harness URL SECONDS [STYLE]
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "spectrum/spectrum_analyser.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: spectrum-harness URL SECONDS [STYLE]\n");
        return 2;
    }
    QApplication app(argc, argv);
    // atoi gives 0 for a missing or non-numeric count; then the quit timer fires at once and the
    // rate printed below stays 0.0, because the division is guarded.
    const int seconds = std::atoi(argv[2]);

    QWidget window;
    window.resize(294, 267);
    // The box and the check box are children of the window, so Qt deletes them with it; the check
    // box exists only to be handed over, and hiding it keeps it off the window.
    auto* box = new QWidget(&window);
    box->setGeometry(12, 139, 171, 80);
    box->setEnabled(true);
    auto* check = new QCheckBox(&window);
    check->hide();
    QTimer timer4, timer5;
    QMenu menu;
    std::array<QAction*, 4> quality{};
    for (auto& q : quality) q = menu.addAction(QStringLiteral("q"));
    TSettings settings;
    // The optional third argument picks the analyser style; a non-numeric one gives 0, and leaving
    // it out gives 1.
    settings.SpecType = argc > 3 ? std::atoi(argv[3]) : 1;
    // The handle stays 0 until the stream is playing below.
    std::atomic<HSTREAM> stream{0};
    QString winVersion = QStringLiteral("10");
    bool reapplying = false;

    // Device -1 is the default output at 44100 Hz; without an output nothing can play, so the
    // harness stops here.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "spectrum-harness: no audio output (%d)\n", BASS_ErrorGetCode());
        return 1;
    }
    // With this set, the URL may also be a playlist that BASS follows to a stream.
    BASS_SetConfig(BASS_CONFIG_NET_PLAYLIST, 1);
    const HSTREAM h = BASS_StreamCreateURL(argv[1], 0, BASS_STREAM_STATUS | BASS_STREAM_BLOCK,
                                           nullptr, nullptr);
    if (!h) {
        std::fprintf(stderr, "spectrum-harness: stream not opened (%d)\n", BASS_ErrorGetCode());
        BASS_Free();
        return 1;
    }
    BASS_ChannelPlay(h, 0);
    stream = h;

    SpectrumParts p;
    p.PaintBox1 = box;
    p.CheckBox1 = check;
    p.Timer4 = &timer4;
    p.Timer5 = &timer5;
    p.N53toN56 = quality;
    p.PopupMenu1 = &menu;
    p.Settings = &settings;
    p.StreamHandle = &stream;
    p.WinVersion = &winVersion;
    p.Reapplying = &reapplying;
    p.MainWindow = &window;
    p.ChannelGetData = &BASS_ChannelGetData;
    p.ChannelIsActive = &BASS_ChannelIsActive;
    SpectrumAnalyser analyser(p);
    analyser.SelectSpecType();

    long frames = 0;
    // Every timeout of timer4 counts as one frame, whether or not it drew.
    QObject::connect(&timer4, &QTimer::timeout, [&frames] { ++frames; });
    window.show();
    // start() without an argument keeps whatever interval the timer already has.
    timer4.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    timer4.stop();
    // For example, 600 timeouts in 30 seconds print fps=20.0.
    std::printf("frames=%ld fps=%.1f playing=%d\n", frames,
                seconds > 0 ? static_cast<double>(frames) / seconds : 0.0,
                BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING ? 1 : 0);
    BASS_StreamFree(h);
    BASS_Free();
    return 0;
}
