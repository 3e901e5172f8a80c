#pragma once
// The spectrum analyser in the lower group box: every 17 ms it reads an FFT of what is
// playing, draws one frame into its off-screen bitmap and asks for one block copy to the
// box it paints. A double-click steps through the eighteen styles, the middle
// button mirrors (with Ctrl: flips) the picture, the right button opens the popup menu,
// and the four quality items choose the FFT size.
//
// It works on the few pieces collected in `SpectrumParts`, so it runs without the whole
// window, and owns its two timers (frames, note caption). Everything runs on the GUI thread.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "audio/bass.h"
#include "core/settings.h"
#include "platform/x11_blit.h"
#include "spectrum/spectrum_columns.h"

class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class QWindow;

struct SpectrumParts {
    QWidget* spectrumBox = nullptr;            // 171 × 80, painted only by the analyser
    std::array<QAction*, 4> qualityActions{};  // quality items "Высокое" .. "Низкое"
    QMenu* mainMenu = nullptr;                 // opened by the right button
    // Disables the copy-title item with its picture before that menu opens, as the window's
    // other right clicks do.
    std::function<void()> disableCopy;
    Settings* settings = nullptr;  // SpecType, RandInfo, fft, MyString
    const std::atomic<HSTREAM>* streamHandle = nullptr;
    const QString* systemVersion = nullptr;
    const bool* reapplying = nullptr;  // settings being applied again
    QWidget* styleSource = nullptr;    // font and background colour; spectrumBox when null
    // Engine access (the engine's functions in the program, fakes in tests).
    DWORD (*ChannelGetData)(DWORD handle, void* buffer, DWORD length) = nullptr;
    DWORD (*ChannelIsActive)(DWORD handle) = nullptr;
};

// Gives the parts the engine's FFT and state functions (tests supply their own).
void useEngine(SpectrumParts& parts);

class SpectrumAnalyser : public QObject {
    Q_OBJECT
public:
    explicit SpectrumAnalyser(const SpectrumParts& parts, QObject* parent = nullptr);
    ~SpectrumAnalyser() override;

    // Frames, 17 ms (started and stopped with the output), and the note caption, 500 ms.
    QTimer spectrumFrame;
    QTimer noteCaptionShuffle;
    void start() { spectrumFrame.start(); }
    void stop() { spectrumFrame.stop(); }

    // ---- Handlers and procedures ------------------------------------------------------
    void onSpectrumFrameTimeout();        // one frame
    void onNoteCaptionShuffleTimeout();   // new notes
    void renderSpectrum(bool PauseStop);  // one frame into the bitmap
    void paintBox();                      // one block copy to the screen
    void nextStyle();                     // the double click: next style
    void onBoxMousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                           const QPoint& globalPos);
    void applySpectrumStyle();                       // applies settings.SpecType
    void switchSpectrumTextStyles();                 // graph <-> text styles, caption
    bool textStyles() const { return textStyles_; }  // the text styles are chosen
    void setTextStyles(bool on) { textStyles_ = on; }
    void shuffleNoteCaption();  // 19 random notes as caption
    void setSpectrumQualityHigh() { qualityClick(0); }
    void setSpectrumQualityNormal() { qualityClick(1); }
    void setSpectrumQualityMedium() { qualityClick(2); }
    void setSpectrumQualityLow() { qualityClick(3); }

    // Mirroring (Alt+Right / Alt+Left) and flipping (Alt+Up / Alt+Down) from the keys.
    void setMirror(bool on);
    void setFlip(bool on);
    // The caption the text styles write (also set by the settings reader for mode 2).
    void setSpectrumCaption(const QString& caption);

    // ---- State -----------------------------------------------------------------------
    const QImage& bitmap() const { return bitmap_; }
    const QString& SpectrumCaption() const { return caption_; }
    int MirrorOn = 0, FlipOn = 0;
    int BarWidth = 2, BarCount = 57;            // columns in use
    int GraphBarWidth = 2, GraphBarCount = 57;  // current graph layout
    int MaxLevel = 0;                           // highest column value
    int CharHeight = 0;                         // caption character height (text styles)
    int KeepRandInfoOnce = 1;                   // first entry keeps settings.RandInfo
    std::array<int, spectrum::kLevelSlots> PeakLevel{};
    std::array<int, spectrum::kLevelSlots> BarLevel{};
    std::array<float, spectrum::kFftBufferSize> FftBuffer{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool textStyles_ = false;  // text styles (characters) instead of graph styles
    void qualityClick(int fft);
    void reseed();
    void captionChanged();  // rebuilds the prepared caption characters
    bool reapplying() const { return p_.reapplying && *p_.reapplying; }
    // The new frame straight to the box's window (only the rows that changed, or all of it);
    // false: it has to be painted through Qt.
    bool present(bool whole = false);
    void watchExposure();  // follows the box's own window, to draw it again when exposed
    void fillBox(int x, int y, int w, int h, QRgb colour);  // clipped to the bitmap

    SpectrumParts p_;
    QPointer<QWidget> box_;  // spectrumBox, which may go first when the window is destroyed
    QActionGroup* qualityGroup_ = nullptr;
    QColor windowColour_;
    QColor activeColour_;
    QFont font_;
    QImage bitmap_;            // the off-screen frame, RGB32
    uchar* pixels_ = nullptr;  // its rows, written directly by fillBox
    qsizetype rowBytes_ = 0;
    // A row of one colour, copied where whole rows of it are needed (clearing the bitmap,
    // looking for rows that hold only the background).
    std::vector<QRgb> solidRow_;
    const QRgb* solidRow(QRgb colour, int width);
    QImage screen_;    // mirrored/flipped picture, used only while one of them is on
    QPainter canvas_;  // stays on bitmap_ for the analyser's life: no set-up per frame
    QString caption_;
    // Caption characters prepared once per caption: distinct glyphs and, per column, the
    // glyph it shows.
    std::vector<std::pair<char16_t, QStaticText>> glyphs_;
    std::array<int, spectrum::kMaxBarCount> glyphOf_{};
    std::mt19937 rng_;
    bool quiet_ = false;  // the last frame drew all-zero columns and nothing changed since
    // On X11 the frames go straight to the box's own window, and only the rows that hold
    // something now or held something in the frame before.
    platform::X11Blit blit_;
    QPointer<QWindow> exposed_;           // the box's own window, watched for exposure
    int shownTop_ = 0, shownBottom_ = 0;  // rows off the background in the last frame put
    QImage lastShown_;                    // what the box's window shows in those rows
    bool lastShownValid_ = false;         // false until a put succeeds, and after a failed one
};
