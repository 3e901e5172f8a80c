#include "spectrum/spectrum_analyser.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "core/named_timer.h"

using namespace spectrum;

SpectrumAnalyser::SpectrumAnalyser(const SpectrumParts& parts, QObject* parent)
    : QObject(parent), p_(parts), box_(parts.spectrumBox) {
    Q_ASSERT(p_.spectrumBox && p_.settings);
    const QWidget* window = p_.styleSource ? p_.styleSource : p_.spectrumBox;
    font_ = window->font();
    windowColour_ = window->palette().color(QPalette::Window);
    activeColour_ = QColor::fromRgb(kActiveRgb);

    // SpectrumBitmap: as large as the paint box, filled with the window colour.
    QSize size = p_.spectrumBox->size();
    if (size.isEmpty()) size = QSize(kBitmapWidth, kBitmapHeight);
    bitmap_ = QImage(size, QImage::Format_RGB32);
    bitmap_.fill(windowColour_);
    screen_ = QImage(size, QImage::Format_RGB32);
    screen_.fill(windowColour_);
    lastShown_ = QImage(size, QImage::Format_RGB32);
    lastShown_.fill(windowColour_);
    MaxLevel = graphMaxLevel(size.height());
    pixels_ = bitmap_.bits();
    rowBytes_ = bitmap_.bytesPerLine();
    canvas_.begin(&bitmap_);
    canvas_.setFont(font_);
    canvas_.setPen(Qt::black);  // caption characters; everything else is filled rectangles
    glyphs_.reserve(64);
    glyphOf_.fill(-1);
    reseed();

    p_.spectrumBox->setAttribute(Qt::WA_OpaquePaintEvent);  // the copy covers every pixel
    p_.spectrumBox->installEventFilter(this);
    // On X11 the frames go straight to the box's own window; if the main window exists
    // already, that window is made at once.
    if (blit_.attach(p_.spectrumBox)) watchExposure();
    // The frames want an even pace.
    setUpTimer(spectrumFrame, this, "spectrumFrame", 17, Qt::PreciseTimer);
    setUpTimer(noteCaptionShuffle, this, "noteCaptionShuffle", 500);
    connect(&spectrumFrame, &QTimer::timeout, this, &SpectrumAnalyser::onSpectrumFrameTimeout);
    connect(&noteCaptionShuffle, &QTimer::timeout, this,
            &SpectrumAnalyser::onNoteCaptionShuffleTimeout);

    // The quality items are radio items that tick themselves.
    for (int i = 0; i < 4; ++i) {
        QAction* item = p_.qualityActions[static_cast<size_t>(i)];
        if (!item) continue;
        item->setCheckable(true);
        if (!item->actionGroup()) {
            if (!qualityGroup_) {
                qualityGroup_ = new QActionGroup(this);
                qualityGroup_->setExclusive(true);
            }
            qualityGroup_->addAction(item);
        }
        connect(item, &QAction::triggered, this, [this, i] { qualityClick(i); });
    }
}

// The event filter and the timer and menu connections end with either side by themselves.
SpectrumAnalyser::~SpectrumAnalyser() {
    canvas_.end();
}

void SpectrumAnalyser::reseed() {
    rng_.seed(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
}

void SpectrumAnalyser::onSpectrumFrameTimeout() {
    const HSTREAM handle = p_.streamHandle ? p_.streamHandle->load() : 0;
    const bool pauseStop = !p_.ChannelIsActive || p_.ChannelIsActive(handle) != BASS_ACTIVE_PLAYING;
    // Nothing plays and the last frame already shows every column at 0: the next frame
    // would be the same picture.
    if (pauseStop && quiet_) return;
    // The window was shown and is now hidden (in the tray, say): nobody sees the frames, and a
    // radio left on all day spends most of its time so.
    if (box_) {
        const QWidget* window = box_->window();
        if (!window->isVisible() && window->testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
    }
    // A failed read leaves the buffer as it was.
    if (p_.ChannelGetData && handle != 0)
        p_.ChannelGetData(handle, FftBuffer.data(), fftFlag(p_.settings->fft));
    try {
        renderSpectrum(pauseStop);
    } catch (...) {
        // the frame is lost; the next one draws afresh
    }
}

const QRgb* SpectrumAnalyser::solidRow(QRgb colour, int width) {
    if (solidRow_.size() < size_t(width) || (!solidRow_.empty() && solidRow_.front() != colour))
        solidRow_.assign(size_t(std::max(width, 0)), colour);
    return solidRow_.data();
}

void SpectrumAnalyser::renderSpectrum(bool PauseStop) {
    const int h = bitmap_.height();
    {
        // The whole bitmap to the background, row by row from one prepared row.
        const QRgb* background = solidRow(windowColour_.rgb(), bitmap_.width());
        const size_t bytes = size_t(bitmap_.width()) * sizeof(QRgb);
        for (int row = 0; row < h; ++row)
            std::memcpy(pixels_ + std::ptrdiff_t(row) * rowBytes_, background, bytes);
    }
    if (PauseStop) FftBuffer.fill(0.0f);

    const int specType = p_.settings->SpecType;
    const bool text = textStyles_;
    const Outline outline = outlineOf(specType);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb pen = outline == Outline::Active  ? activeColour_.rgb()
                     : outline == Outline::Black ? black
                                                 : windowColour_.rgb();
    const QRgb brush = isFilledStyle(specType) ? activeColour_.rgb() : windowColour_.rgb();
    const int count = BarCount < kMaxBarCount ? BarCount : kMaxBarCount;
    bool allZero = true;

    for (int j = 0; j < count; ++j) {
        const int v = columnValue(FftBuffer[static_cast<size_t>(j + kFirstBin)], MaxLevel);
        int& peak = PeakLevel[static_cast<size_t>(j)];
        int& bar = BarLevel[static_cast<size_t>(j)];
        stepColumn(peak, bar, v);
        if (peak != 0 || bar != 0) allZero = false;
        const int x = columnX(BarWidth, j);
        if (text) {
            const int g = glyphOf_[static_cast<size_t>(j)];
            if (g >= 0)
                canvas_.drawStaticText(QPointF(x, h - peak - CharHeight),
                                       glyphs_[static_cast<size_t>(g)].second);
        } else if (peak > 0) {
            fillBox(x, h - peak, BarWidth, 1, black);
        }
        // Rectangle (x, H − bar)–(x + BarWidth, H), right and bottom edges excluded: a
        // 1-pixel outline in the pen colour around the brush colour.
        if (bar > 0 && BarWidth > 0) {
            fillBox(x, h - bar, BarWidth, bar, pen);
            if (BarWidth > 2 && bar > 2) fillBox(x + 1, h - bar + 1, BarWidth - 2, bar - 2, brush);
        }
    }
    quiet_ = PauseStop && allZero;
    if (box_ && !(blit_.attached() && present())) box_->update();
}

// Filled rectangles are written straight into the bitmap's rows: a frame draws over a
// hundred of them, each a few pixels, where a painter's set-up per call would cost more
// than the pixels.
void SpectrumAnalyser::fillBox(int x, int y, int w, int h, QRgb colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, bitmap_.width()), y1 = std::min(y + h, bitmap_.height());
    for (int row = y0; row < y1; ++row) {
        auto* p = reinterpret_cast<QRgb*>(pixels_ + std::ptrdiff_t(row) * rowBytes_);
        std::fill(p + x0, p + std::max(x0, x1), colour);
    }
}

namespace {

// Rows [top, bottom) of an RGB32 image that hold a pixel other than the background; an
// empty range when there is none. backgroundRow: a row of the image's width in that colour.
std::pair<int, int> contentRows(const QImage& img, const QRgb* backgroundRow) {
    const int h = img.height();
    const size_t bytes = size_t(img.width()) * sizeof(QRgb);
    auto blank = [&](int y) {
        return std::memcmp(img.constScanLine(y), backgroundRow, bytes) == 0;
    };
    int top = 0;
    while (top < h && blank(top)) ++top;
    if (top == h) return {0, 0};
    int bottom = h;
    while (bottom > top + 1 && blank(bottom - 1)) --bottom;
    return {top, bottom};
}

}  // namespace

bool SpectrumAnalyser::present(bool whole) {
    const QImage* shown = &bitmap_;
    if (MirrorOn == 1 || FlipOn == 1) {
        composeScreen(bitmap_, screen_, MirrorOn == 1, FlipOn == 1);
        shown = &screen_;
    }
    const auto [top, bottom] = contentRows(*shown, solidRow(windowColour_.rgb(), shown->width()));
    // What the last frame drew has to be wiped as well.
    int from = top, to = bottom;
    if (shownBottom_ > shownTop_) {
        from = top < bottom ? std::min(top, shownTop_) : shownTop_;
        to = std::max(bottom, shownBottom_);
    }
    shownTop_ = top;
    shownBottom_ = bottom;
    if (whole) {
        from = 0;
        to = shown->height();
    } else if (from >= to) {
        return true;  // blank before, blank now
    }
    // A frame the same as the one on the screen (a steady sound, bars at rest) is not sent.
    const size_t offset = size_t(from) * size_t(shown->bytesPerLine());
    const size_t length = size_t(to - from) * size_t(shown->bytesPerLine());
    if (!whole && lastShownValid_ &&
        std::memcmp(lastShown_.constBits() + offset, shown->constBits() + offset, length) == 0)
        return true;
    lastShownValid_ = blit_.put(*shown, from, to);
    if (lastShownValid_)
        std::memcpy(lastShown_.bits() + offset, shown->constBits() + offset, length);
    return lastShownValid_;
}

void SpectrumAnalyser::paintBox() {
    if (!box_) return;
    lastShownValid_ = false;  // the window now shows what this paints, whatever was put before
    QPainter painter(box_.data());
    if (MirrorOn == 1 || FlipOn == 1) {
        composeScreen(bitmap_, screen_, MirrorOn == 1, FlipOn == 1);
        painter.drawImage(0, 0, screen_);
    } else {
        painter.drawImage(0, 0, bitmap_);
    }
}

void SpectrumAnalyser::nextStyle() {
    p_.settings->SpecType = nextSpecType(p_.settings->SpecType);
    if (leavesTextStyles(p_.settings->SpecType)) textStyles_ = false;
    applySpectrumStyle();
}

void SpectrumAnalyser::onBoxMousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                         const QPoint& globalPos) {
    if (button == Qt::RightButton) {
        if (p_.disableCopy) p_.disableCopy();
        if (p_.mainMenu) p_.mainMenu->popup(globalPos);
    } else if (button == Qt::MiddleButton) {
        if (modifiers & Qt::ControlModifier)
            setFlip(FlipOn != 1);
        else
            setMirror(MirrorOn != 1);
    }
}

void SpectrumAnalyser::setMirror(bool on) {
    MirrorOn = on ? 1 : 0;
    if (box_) box_->update();
}

void SpectrumAnalyser::setFlip(bool on) {
    FlipOn = on ? 1 : 0;
    if (box_) box_->update();
}

void SpectrumAnalyser::applySpectrumStyle() {
    const int s = styleInGroup(p_.settings->SpecType);
    quiet_ = false;
    if (s <= 4) {
        const GraphLayout g = graphLayout(p_.settings->SpecType);
        GraphBarWidth = g.barWidth;
        GraphBarCount = g.barCount;
        BarWidth = GraphBarWidth;
        BarCount = GraphBarCount;
        // Leaving the text styles by a double-click switches the text styles off without its
        // switch: the graph height limit has to come back here too.
        if (!textStyles_) MaxLevel = graphMaxLevel(bitmap_.height());
    } else if (s == 5) {
        switchSpectrumTextStyles();
    } else if (!textStyles_) {
        switchSpectrumTextStyles();
    }
}

void SpectrumAnalyser::switchSpectrumTextStyles() {
    const int h = bitmap_.height();
    quiet_ = false;
    noteCaptionShuffle.stop();
    textStyles_ = !textStyles_;
    if (reapplying()) {
        if (!textStyles_) textStyles_ = true;
        if (isGraphStyle(p_.settings->SpecType)) textStyles_ = false;
    }
    if (!textStyles_) {
        MaxLevel = graphMaxLevel(h);
        BarWidth = GraphBarWidth;
        BarCount = GraphBarCount;
        return;
    }
    if (KeepRandInfoOnce != 1 && !reapplying()) {
        reseed();
        const QString systemVersion = p_.systemVersion ? *p_.systemVersion : QString();
        std::uniform_int_distribution<int> mode(0, randInfoUpper(systemVersion));
        p_.settings->RandInfo = mode(rng_);
    }
    KeepRandInfoOnce = 0;

    switch (p_.settings->RandInfo) {
        case 0:
        case 1:
            caption_ = creditLine(p_.settings->RandInfo);
            break;
        case 2:
            caption_ = p_.settings->MyString;
            break;
        case 3:
            caption_ = currencyCaption();
            break;
        case 4:
            shuffleNoteCaption();
            noteCaptionShuffle.start();
            break;
        default:
            break;
    }
    captionChanged();
    const QFontMetrics fm(font_, &bitmap_);  // as the characters are drawn
    const CaptionMetrics metrics{fm.horizontalAdvance(QLatin1Char('w')),
                                 fm.horizontalAdvance(QChar(0x00A4)), fm.height()};
    const TextLayout layout = textLayout(p_.settings->RandInfo, metrics);
    BarWidth = layout.barWidth;
    CharHeight = layout.charHeight;
    BarCount = textBarCount(caption_);
    MaxLevel = textMaxLevel(h, CharHeight);
}

void SpectrumAnalyser::shuffleNoteCaption() {
    reseed();
    noteCaption(static_cast<std::uint32_t>(rng_()), caption_);
    captionChanged();
}

void SpectrumAnalyser::onNoteCaptionShuffleTimeout() {
    shuffleNoteCaption();
}

void SpectrumAnalyser::setSpectrumCaption(const QString& caption) {
    caption_ = caption;
    captionChanged();
}

void SpectrumAnalyser::captionChanged() {
    quiet_ = false;
    if (glyphs_.size() > 256) glyphs_.clear();  // bounded by the captions' distinct characters
    glyphOf_.fill(-1);
    const int n = textBarCount(caption_);
    for (int j = 0; j < n; ++j) {
        const char16_t ch = caption_.at(j).unicode();
        int found = -1;
        for (size_t g = 0; g < glyphs_.size(); ++g)
            if (glyphs_[g].first == ch) {
                found = static_cast<int>(g);
                break;
            }
        if (found < 0) {
            QStaticText glyph{QString(QChar(ch))};
            glyph.setTextFormat(Qt::PlainText);
            glyph.prepare(QTransform(), font_);
            glyphs_.emplace_back(ch, std::move(glyph));
            found = static_cast<int>(glyphs_.size() - 1);
        }
        glyphOf_[static_cast<size_t>(j)] = found;
    }
}

void SpectrumAnalyser::qualityClick(int fft) {
    QAction* item = p_.qualityActions[static_cast<size_t>(fft)];
    if (item) item->setChecked(true);
    p_.settings->fft = fft;
}

void SpectrumAnalyser::watchExposure() {
    if (!blit_.attached() || !box_ || !box_->windowHandle() || box_->windowHandle() == exposed_)
        return;
    if (exposed_) exposed_->removeEventFilter(this);
    exposed_ = box_->windowHandle();
    exposed_->installEventFilter(this);
}

bool SpectrumAnalyser::eventFilter(QObject* watched, QEvent* event) {
    if (box_ && watched == exposed_ && event->type() == QEvent::Expose) {
        // The window system lets Qt show the box again from Qt's own copy, which missed every
        // frame put straight on the window: once Qt is done, the whole picture goes again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (box_ && !present(true)) box_->update();
            },
            Qt::QueuedConnection);
        return false;
    }
    if (watched != p_.spectrumBox) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::WinIdChange:
            watchExposure();  // the box has a window of its own now, or a new one
            return false;
        case QEvent::Paint:
            paintBox();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!p_.spectrumBox->isEnabled()) return false;  // disabled: paints, no mouse
            auto* me = static_cast<QMouseEvent*>(event);
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            if (dbl && me->button() == Qt::LeftButton) {
                nextStyle();
            } else {
                // A quick second middle or right click arrives as a double-click.
                onBoxMousePressed(me->button(), me->modifiers(), me->globalPosition().toPoint());
            }
            return true;
        }
        case QEvent::ContextMenu:
            // The right button already opened the menu; a disabled box leaves it to its parent.
            return p_.spectrumBox->isEnabled();
        default:
            return false;
    }
}

// Compiled here rather than in the library-wide moc unit, so linking the analyser pulls in
// nothing else.
#include "moc_spectrum_analyser.cpp"
