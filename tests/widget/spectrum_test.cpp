// The analyser on a small stand-in of the main window, with a fake engine whose FFT holds
// one peak: the rendered picture has the bar where that bin lies and nothing elsewhere.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "app/application.h"
#include "app_parts.h"
#include "platform/open_file.h"
#include "spectrum/spectrum_analyser.h"
#include "ui/display_texts.h"
#include "ui/hints.h"

// ---- Allocation counter: malloc, calloc and realloc of the test thread while armed ---------
#if !defined(__SANITIZE_ADDRESS__)
#define TEMBROLA_COUNT_ALLOCATIONS 1
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
// Only the test thread counts: a library thread allocating meanwhile does not matter.
thread_local bool g_countAllocations = false;
thread_local int g_allocations = 0;
}  // namespace
extern "C" void* malloc(size_t n) {
    if (g_countAllocations) ++g_allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    if (g_countAllocations) ++g_allocations;
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    if (g_countAllocations) ++g_allocations;
    return __libc_realloc(p, n);
}
#endif

namespace {

// ---- Fake engine ------------------------------------------------------------------------
std::array<float, 4096> g_fft{};
DWORD g_active = BASS_ACTIVE_PLAYING;
DWORD g_lastRequest = 0;
int g_reads = 0;

DWORD fakeGetData(DWORD handle, void* buffer, DWORD length) {
    g_lastRequest = length;
    ++g_reads;
    if (handle == 0) return static_cast<DWORD>(-1);
    size_t floats = 2048;
    if (length == BASS_DATA_FFT8192) floats = 4096;
    if (length == BASS_DATA_FFT2048) floats = 1024;
    if (length == BASS_DATA_FFT1024) floats = 512;
    std::memcpy(buffer, g_fft.data(), floats * sizeof(float));
    return static_cast<DWORD>(floats * sizeof(float));
}
DWORD fakeIsActive(DWORD handle) {
    return handle ? g_active : BASS_ACTIVE_STOPPED;
}

const QRgb kActive = qRgb(208, 97, 43);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr int W = 171, H = 80;

// ---- Stand-in of the window pieces ------------------------------------------------------
struct Rig {
    QWidget window;
    QWidget* paintBox = new QWidget(&window);
    QMenu menu;
    QAction* copyTitleAction = menu.addAction(QStringLiteral("copy"));
    std::array<QAction*, 4> quality{};
    Settings settings;
    std::atomic<HSTREAM> stream{7};
    QString systemVersion = QStringLiteral("10");
    bool reapplying = false;
    std::unique_ptr<SpectrumAnalyser> an;

    explicit Rig(int specType) {
        g_fft.fill(0.0f);
        g_active = BASS_ACTIVE_PLAYING;
        g_reads = 0;
        window.resize(300, 120);
        paintBox->setGeometry(5, 15, W, H);
        for (auto& q : quality) q = menu.addAction(QStringLiteral("q"));
        settings.SpecType = specType;
        SpectrumParts p;
        p.spectrumBox = paintBox;
        p.qualityActions = quality;
        p.mainMenu = &menu;
        p.disableCopy = [this] { copyTitleAction->setEnabled(false); };
        p.settings = &settings;
        p.streamHandle = &stream;
        p.systemVersion = &systemVersion;
        p.reapplying = &reapplying;
        p.styleSource = &window;
        p.ChannelGetData = &fakeGetData;
        p.ChannelIsActive = &fakeIsActive;
        an = std::make_unique<SpectrumAnalyser>(p);
        an->applySpectrumStyle();
        window.show();
    }
    ~Rig() { menu.hide(); }

    QRgb windowRgb() const { return window.palette().color(QPalette::Window).rgb(); }

    QImage screen() { return paintBox->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) an->onSpectrumFrameTimeout();
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, QPointF(10, 10), paintBox->mapToGlobal(QPointF(10, 10)), button, button,
                      mods);
        QCoreApplication::sendEvent(paintBox, &e);
    }
};

// Every pixel of `img` must be `expected(x, y)`; reports the first few that are not.
void expectPicture(const QImage& img, const std::function<QRgb(int, int)>& expected) {
    ASSERT_EQ(QSize(W, H), img.size());
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb got = img.pixel(x, y) | 0xFF000000u;
            const QRgb want = expected(x, y) | 0xFF000000u;
            if (got != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got
                              << " expected " << want;
            }
        }
    EXPECT_EQ(0, wrong);
}

}  // namespace

// Style 1: bin 15 (column 10) at 0.1 gives a peak line at 50 and a 2-pixel bar of 49 in
// the active colour at x = 30..31; the rest of the picture is the window colour.
TEST(SpectrumWidget, OnePeakDrawsOneColumn) {
    Rig rig(1);
    g_fft[15] = 0.1f;
    rig.frames(1);
    EXPECT_EQ(BASS_DATA_FFT4096, g_lastRequest);  // settings.fft 1
    const QRgb bg = rig.windowRgb();
    expectPicture(rig.screen(), [&](int x, int y) -> QRgb {
        if (x < 30 || x > 31) return bg;
        if (y == H - 50) return kBlack;
        if (y > H - 50) return kActive;
        return bg;
    });
}

// Style 10: 3-pixel columns, black outline around an active-colour fill; the quality
// item "Низкое" makes the next frame ask for 1024 points.
TEST(SpectrumWidget, FilledStyleAndQuality) {
    Rig rig(10);
    rig.quality[3]->trigger();
    EXPECT_EQ(3, rig.settings.fft);
    EXPECT_TRUE(rig.quality[3]->isChecked());
    rig.quality[0]->trigger();
    EXPECT_FALSE(rig.quality[3]->isChecked());
    rig.quality[3]->trigger();
    g_fft[15] = 0.1f;  // column 10 at x = 40..42
    rig.frames(1);
    EXPECT_EQ(BASS_DATA_FFT1024, g_lastRequest);
    const QRgb bg = rig.windowRgb();
    expectPicture(rig.screen(), [&](int x, int y) -> QRgb {
        if (x < 40 || x > 42 || y < H - 50) return bg;
        if (y == H - 50) return kBlack;                                      // peak line
        if (x == 40 || x == 42 || y == H - 49 || y == H - 1) return kBlack;  // outline
        return kActive;
    });
}

// Middle button mirrors; with Ctrl it flips (row k shows row H − k, row 0 stays).
TEST(SpectrumWidget, MirrorAndFlipByMiddleButton) {
    Rig rig(1);
    g_fft[15] = 0.1f;
    rig.frames(1);
    const QRgb bg = rig.windowRgb();
    rig.mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
    EXPECT_EQ(1, rig.an->MirrorOn);
    expectPicture(rig.screen(), [&](int x, int y) -> QRgb {
        if (x < W - 1 - 31 || x > W - 1 - 30) return bg;
        return y == H - 50 ? kBlack : (y > H - 50 ? kActive : bg);
    });
    rig.mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
    rig.mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::ControlModifier);
    EXPECT_EQ(0, rig.an->MirrorOn);
    EXPECT_EQ(1, rig.an->FlipOn);
    expectPicture(rig.screen(), [&](int x, int y) -> QRgb {
        if (x < 30 || x > 31 || y == 0) return bg;
        const int src = H - y;
        return src == H - 50 ? kBlack : (src > H - 50 ? kActive : bg);
    });
    // The keys set and clear both.
    rig.an->setFlip(false);
    rig.an->setMirror(true);
    EXPECT_EQ(0, rig.an->FlipOn);
    EXPECT_EQ(1, rig.an->MirrorOn);
}

// Nothing playing: the columns fall (peak 1, bar 3 per frame) and the picture ends empty.
TEST(SpectrumWidget, ColumnsFallWhenNothingPlays) {
    Rig rig(2);
    g_fft[5] = 0.2f;  // column 0 to its top
    rig.frames(1);
    EXPECT_EQ(78, rig.an->PeakLevel[0]);
    EXPECT_EQ(77, rig.an->BarLevel[0]);
    g_active = BASS_ACTIVE_STALLED;
    rig.frames(26);
    EXPECT_EQ(0, rig.an->BarLevel[0]);
    EXPECT_EQ(52, rig.an->PeakLevel[0]);
    rig.frames(52);
    EXPECT_EQ(0, rig.an->PeakLevel[0]);
    const QRgb bg = rig.windowRgb();
    expectPicture(rig.screen(), [&](int, int) { return bg; });
    // Without a stream the frames go on but read nothing.
    rig.stream = 0;
    g_reads = 0;
    rig.frames(3);
    EXPECT_EQ(0, g_reads);
}

// A window hidden after it was shown (into the tray) costs no transform and no drawing; shown
// again, the frames go on.
TEST(SpectrumWidget, HiddenWindowSkipsFrames) {
    Rig rig(2);
    g_active = BASS_ACTIVE_PLAYING;
    g_fft.fill(0.0f);
    g_fft[5] = 0.2f;
    rig.window.hide();
    g_reads = 0;
    rig.frames(3);
    EXPECT_EQ(0, g_reads);
    EXPECT_EQ(0, rig.an->PeakLevel[0]);
    rig.window.show();
    rig.frames(1);
    EXPECT_EQ(1, g_reads);
    EXPECT_EQ(78, rig.an->PeakLevel[0]);
}

// Double-clicks step through the styles; 18 leads to 1 and out of the text styles, where
// column 0 again reaches 78.
TEST(SpectrumWidget, DoubleClickCycleLeavesTextStyles) {
    Rig rig(17);
    EXPECT_TRUE(rig.an->textStyles());
    rig.mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(18, rig.settings.SpecType);
    EXPECT_TRUE(rig.an->textStyles());
    rig.mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(1, rig.settings.SpecType);
    EXPECT_FALSE(rig.an->textStyles());
    EXPECT_EQ(2, rig.an->BarWidth);
    EXPECT_EQ(57, rig.an->BarCount);
    g_fft[5] = 0.2f;
    rig.frames(1);
    EXPECT_EQ(78, rig.an->PeakLevel[0]);
    rig.mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(2, rig.settings.SpecType);
    EXPECT_EQ(85, rig.an->BarCount);
    EXPECT_EQ(1, rig.an->BarWidth);
}

// Caption mode 3: 24 "¤" columns that never rise above H − 10; nothing right of them.
TEST(SpectrumWidget, CurrencyCaptionColumns) {
    Rig rig(1);
    rig.settings.RandInfo = 3;
    rig.settings.SpecType = 4;
    rig.an->nextStyle();  // 4 → 5: text styles, the first entry keeps mode 3
    EXPECT_TRUE(rig.an->textStyles());
    EXPECT_EQ(3, rig.settings.RandInfo);
    EXPECT_EQ(QString(24, QChar(0x00A4)), rig.an->SpectrumCaption());
    EXPECT_EQ(24, rig.an->BarCount);
    EXPECT_EQ(10, rig.an->CharHeight);
    EXPECT_EQ(H - 10, rig.an->MaxLevel);
    g_fft.fill(5.0f);
    rig.frames(1);
    for (int j = 0; j < 24; ++j) EXPECT_EQ(H - 10, rig.an->PeakLevel[j]) << j;
    EXPECT_EQ(0, rig.an->PeakLevel[24]);
    const QImage img = rig.screen();
    const QRgb bg = rig.windowRgb() | 0xFF000000u;
    const int right = 24 * (rig.an->BarWidth + 1);
    bool drawn = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool plain = (img.pixel(x, y) | 0xFF000000u) == bg;
            if (x >= right + rig.an->BarWidth) {
                EXPECT_TRUE(plain) << x << "," << y;
            }
            if (!plain && x < right && y < H - 69) drawn = true;  // characters above bars
        }
    EXPECT_TRUE(drawn);
}

// Text styles with a new random mode: 0..3 unless the system is "7" or "10"; mode 4 runs
// the notes with noteCaptionShuffle. Re-applied settings put the text styles exactly on text
// numbers.
TEST(SpectrumWidget, CaptionModesAndReapply) {
    Rig rig(1);
    rig.an->KeepRandInfoOnce = 0;
    rig.systemVersion = QStringLiteral("XP");
    for (int i = 0; i < 40; ++i) {
        rig.an->setTextStyles(false);
        rig.an->switchSpectrumTextStyles();
        ASSERT_TRUE(rig.an->textStyles());
        ASSERT_GE(rig.settings.RandInfo, 0);
        ASSERT_LE(rig.settings.RandInfo, 3);
        EXPECT_FALSE(rig.an->noteCaptionShuffle.isActive());
    }
    rig.settings.RandInfo = 4;
    rig.an->KeepRandInfoOnce = 1;
    rig.an->setTextStyles(false);
    rig.an->switchSpectrumTextStyles();
    EXPECT_TRUE(rig.an->noteCaptionShuffle.isActive());
    rig.an->onNoteCaptionShuffleTimeout();
    ASSERT_EQ(19, rig.an->SpectrumCaption().size());
    for (QChar c : rig.an->SpectrumCaption()) EXPECT_TRUE(c == QChar(0x266A) || c == QChar(0x266B));
    EXPECT_EQ(19, rig.an->BarCount);

    rig.reapplying = true;
    rig.settings.RandInfo = 2;
    rig.settings.MyString = QStringLiteral("My own caption  xyz");
    rig.settings.SpecType = 3;
    rig.an->applySpectrumStyle();
    rig.an->switchSpectrumTextStyles();
    EXPECT_FALSE(rig.an->textStyles());
    EXPECT_FALSE(rig.an->noteCaptionShuffle.isActive());
    EXPECT_EQ(H - 2, rig.an->MaxLevel);
    EXPECT_EQ(43, rig.an->BarCount);
    rig.settings.SpecType = 11;
    rig.an->applySpectrumStyle();
    rig.an->switchSpectrumTextStyles();
    EXPECT_TRUE(rig.an->textStyles());
    EXPECT_EQ(2, rig.settings.RandInfo);  // kept while re-applying
    EXPECT_EQ(rig.settings.MyString, rig.an->SpectrumCaption());
}

// Right button: the copy item is disabled and the popup menu opens. A disabled paint box
// takes no mouse input but still paints.
TEST(SpectrumWidget, RightClickMenuAndDisabledBox) {
    Rig rig(1);
    rig.mouse(QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_FALSE(rig.copyTitleAction->isEnabled());
    EXPECT_TRUE(rig.menu.isVisible());
    rig.menu.hide();
    rig.paintBox->setEnabled(false);
    rig.mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
    rig.mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(0, rig.an->MirrorOn);
    EXPECT_EQ(1, rig.settings.SpecType);
    g_fft[15] = 0.1f;
    rig.frames(1);
    EXPECT_EQ(kActive, rig.screen().pixel(30, H - 1) | 0xFF000000u);
    // The window may destroy the paint box first; frames then draw only off-screen.
    delete rig.paintBox;
    rig.frames(2);
    rig.an->setMirror(true);
    rig.an.reset();
}

#ifdef TEMBROLA_COUNT_ALLOCATIONS
// Frames allocate nothing: neither the graph styles nor the text styles, once running.
TEST(SpectrumWidget, FramesAllocateNothing) {
    g_allocations = 0;
    g_countAllocations = true;
    const QString probe = QString::number(123456789) + QStringLiteral(" Hz");
    g_countAllocations = false;
    ASSERT_GT(g_allocations, 0) << "the counter must see a text being built";
    ASSERT_FALSE(probe.isEmpty());
    for (int type : {1, 4, 12, 6}) {
        Rig rig(type);
        for (int i = 0; i < 100; ++i)
            g_fft[static_cast<size_t>(i)] = 0.002f * static_cast<float>(i % 37);
        rig.frames(5);  // warm: first paint-engine and glyph set-up
        g_allocations = 0;
        g_countAllocations = true;
        rig.frames(100);
        g_countAllocations = false;
        EXPECT_EQ(0, g_allocations) << "style " << type;
    }
}
#endif

// On the real main window: the analyser finds its pieces, paints its 171 × 80 picture into
// the paint box, and works the window's quality items and popup menu.
TEST(SpectrumWidget, AttachesToTheMainWindow) {
    g_fft.fill(0.0f);
    g_active = BASS_ACTIVE_PLAYING;
    QTemporaryDir data;  // whatever the window writes goes here, never beside the binary
    Application form{Application::Creation::FormOnly};
    form.settingsContext.exeFolder = data.path();
    form.settingsContext.documentsFolder = data.path() + QStringLiteral("/Documents");
    SpectrumParts parts = form.spectrumParts();
    parts.ChannelGetData = &fakeGetData;
    parts.ChannelIsActive = &fakeIsActive;
    auto analyser = std::make_unique<SpectrumAnalyser>(parts);
    form.settings.SpecType = 2;
    analyser->applySpectrumStyle();
    EXPECT_EQ(QSize(W, H), analyser->bitmap().size());
    EXPECT_EQ(85, analyser->BarCount);

    form.window().actions().setSpectrumQualityMediumAction->trigger();
    EXPECT_EQ(2, form.settings.fft);
    EXPECT_FALSE(form.window().actions().setSpectrumQualityNormalAction->isChecked());

    form.player().setStream(9);
    g_fft[5 + 40] = 0.1f;  // column 40 of style 2: x = 80
    analyser->onSpectrumFrameTimeout();
    EXPECT_EQ(BASS_DATA_FFT2048, g_lastRequest);
    const QImage img =
        part<QWidget>(form, "spectrumBox")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb bg = form.window().palette().color(QPalette::Window).rgb();
    expectPicture(img, [&](int x, int y) -> QRgb {
        if (x != 80) return bg;
        return y == H - 50 ? kBlack : (y > H - 50 ? kActive : bg);
    });

    // The right button disables the copy command the way every other place does: the item
    // and its picture.
    part<QWidget>(form, "spectrumBox")->setEnabled(true);
    form.window().setCopyTitleEnabled(true);
    ASSERT_TRUE(form.window().actions().copyTitleAction->isEnabled());
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    ASSERT_NE(picture(form.window().pictures().menuIcons[14]),
              picture(form.window().pictures().menuIcons[13]));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5),
                      part<QWidget>(form, "spectrumBox")->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(part<QWidget>(form, "spectrumBox"), &right);
    EXPECT_FALSE(form.window().actions().copyTitleAction->isEnabled());
    EXPECT_EQ(picture(form.window().actions().copyTitleAction->icon()),
              picture(form.window().pictures().menuIcons[13]));
    EXPECT_TRUE(form.window().mainMenu()->isVisible());
    form.window().mainMenu()->hide();
}
