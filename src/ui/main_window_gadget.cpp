// The window as a desktop gadget: the main menu from its background, the title and
// spectrum views swapped by a double click, the hint line, the keys handed on as signals,
// the topmost layer, and the parts the application-wide input hooks look at.
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusTipEvent>
#include <QTextCursor>
#include <QToolButton>
#include <QWindow>

#include "shell/click_to_position_slider.h"
#include "ui/hints.h"
#include "ui/main_window.h"

namespace {
// The script face of the model line; the sans face of the window when none is installed.
QStringList scriptFamilies(const QFont& sans) {
    QStringList families = {QStringLiteral("Monotype Corsiva"), QStringLiteral("URW Chancery L"),
                            QStringLiteral("Z003"), QStringLiteral("TeX Gyre Chorus")};
    families += sans.families();
    return families;
}
}  // namespace

void MainWindow::watchGadgetControls() {
    // The right button on the window's background, its groups and the status line opens
    // the main menu; a double click on the title or spectrum group swaps them.
    for (QWidget* w :
         {static_cast<QWidget*>(areas_.mainPanel), static_cast<QWidget*>(areas_.stationGroup),
          static_cast<QWidget*>(areas_.titleViewGroup),
          static_cast<QWidget*>(areas_.spectrumViewGroup),
          static_cast<QWidget*>(areas_.statusLine)})
        w->installEventFilter(this);
    // A press near a slider's end only brings the window forward.
    for (ClickToPositionSlider* sl : {volume_.radioVolumeSlider, volume_.systemVolumeSlider,
                                      sleepTimer_.sleepTimerSlider, stations_.bufferSlider})
        connect(sl, &ClickToPositionSlider::endPressed, this, &MainWindow::bringToFrontUnfocused);
    // A menu opened from a button tells no one when the pointer leaves its items.
    for (QMenu* m : {menus_.stationButtonMenu, menus_.archiveButtonMenu, menus_.proxySummaryMenu})
        connect(m, &QMenu::aboutToHide, this, [this, m] { endMenuHint(m); });
}

bool MainWindow::gadgetEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* const swappers[] = {areas_.titleViewGroup, areas_.spectrumViewGroup, titles_.titleText,
                                 titles_.stationText, titles_.titleBox->viewport()};
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
        for (QWidget* w : swappers)
            if (watched == w) {
                toggleTitleSpectrumView();
                return true;
            }
        // The sleep-time labels inside the groups keep their double clicks to themselves.
        return watched == titles_.titleViewSleepTime || watched == titles_.spectrumViewSleepTime;
    }
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::RightButton) return false;
    QWidget* const backgrounds[] = {areas_.mainPanel, areas_.stationGroup, areas_.titleViewGroup,
                                    areas_.spectrumViewGroup, areas_.statusLine};
    for (QWidget* w : backgrounds) {
        if (watched != w) continue;
        // Only a press on the background itself: a control inside answers for its own.
        QWidget* child = w->childAt(mouse->position().toPoint());
        if (child && child != areas_.statusLineText) return false;
        setCopyTitleEnabled(false);
        popupMainMenu(mouse->globalPosition().toPoint());
        return true;
    }
    return false;
}

void MainWindow::toggleTitleSpectrumView() {
    if (!titles_.spectrumBox->isEnabled()) return;
    if (areas_.spectrumViewGroup->isHidden()) {
        areas_.titleViewGroup->hide();
        areas_.spectrumViewGroup->show();
        titles_.titleBox->moveCursor(QTextCursor::End);
    } else {
        areas_.spectrumViewGroup->hide();
        areas_.titleViewGroup->show();
    }
}

bool MainWindow::isTitleViewShown() const {
    return areas_.titleViewGroup->isVisibleTo(const_cast<MainWindow*>(this));
}

void MainWindow::clickStationButton(int index) {
    if (QToolButton* b = stationButton(index)) b->click();
}

void MainWindow::showAlwaysOnTop(bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags != windowFlags()) {
        // The window changes layers where it stands, without being hidden or moved.
        overrideWindowFlags(flags);
        if (QWindow* h = windowHandle()) h->setFlags(flags);
    }
    areas_.mainPanel->setLineWidth(on ? 2 : 1);
    areas_.proxyPanel->setLineWidth(on ? 2 : 1);
    setMenuImage(actions_.toggleAlwaysOnTopAction, on ? 12 : 11);
}

bool MainWindow::isProxyPanelShown() const {
    return areas_.proxyPanel->isVisible();
}

gadget::ApplicationInputFilter::Scene MainWindow::inputScene() {
    gadget::ApplicationInputFilter::Scene s;
    s.window = this;
    s.proxyPanel = areas_.proxyPanel;
    s.firstStationButton = stations_.buttons[0];
    s.lastInFirstRow = stations_.buttons[4];
    s.firstInLastRow = stations_.buttons[15];
    s.spectrumGroup = areas_.spectrumViewGroup;
    s.spectrumBox = titles_.spectrumBox;
    s.radioVolumeSlider = volume_.radioVolumeSlider;
    s.systemVolumeSlider = volume_.systemVolumeSlider;
    s.sleepTimerSlider = sleepTimer_.sleepTimerSlider;
    s.bufferSlider = stations_.bufferSlider;
    s.moveSleepTimerByUser = [this](int by) {
        moveSleepTimerSliderByUser(sleepTimer_.sleepTimerSlider->value() + by);
    };
    return s;
}

// ---- The hint line ------------------------------------------------------------------------

void MainWindow::showHint(const QString& hint) {
    if (gadget::fileDialogOpen()) return;
    QLabel* l = areas_.statusLineText;
    const QFont memo = titles_.titleBox->font();
    if (!hint.isEmpty() && hint == statusTip()) {
        // The model line: the script face, three points above the title box's, centred.
        QFont script;
        script.setFamilies(scriptFamilies(font()));
        script.setStyleHint(QFont::Cursive);
        if (memo.pointSizeF() > 0)
            script.setPointSizeF(memo.pointSizeF() + 3);
        else
            script.setPixelSize(memo.pixelSize() + 4);  // 3 points at 96 dots an inch
        l->setFont(script);
        l->setAlignment(Qt::AlignCenter);
        l->setText(hint);
        return;
    }
    if (hint.isEmpty()) {
        emit hintCleared();
        return;
    }
    QString text = QLatin1Char(' ') + hint;
    if (hint == hints::hintOf(actions_.editStationButtonAction) ||
        hint == hints::hintOf(actions_.chooseStartupStationAction))
        text += QStringLiteral(" [") + stationMenuButtonName_ + QLatin1Char(']');
    QFont plain(QStringLiteral("MS Sans Serif"));
    if (memo.pointSizeF() > 0)
        plain.setPointSizeF(memo.pointSizeF());
    else if (memo.pixelSize() > 0)
        plain.setPixelSize(memo.pixelSize());
    l->setFont(plain);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setText(text);
}

void MainWindow::setStationMenuButtonName(const QString& name) {
    stationMenuButtonName_ = name;
}

void MainWindow::endMenuHint(const QMenu* menu) {
    const QString shown = areas_.statusLineText->text();
    for (const QAction* a : menu->actions()) {
        const QString hint = hints::hintOf(a);
        if (!hint.isEmpty() && shown.startsWith(QLatin1Char(' ') + hint)) {
            showHint(QString());
            return;
        }
    }
}

// The hint of what the pointer is over: the first control with a hint from it up to the
// window, whose own hint is the model line.
QString MainWindow::hintUnderPointer() const {
    for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget()) {
        if (w->window() != this) return {};
        if (!w->statusTip().isEmpty()) return w->statusTip();
        if (w == this) break;
    }
    return {};
}

bool MainWindow::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        if (tip.isEmpty()) tip = hintUnderPointer();
        showHint(tip);
        return true;
    }
    return QWidget::event(e);
}

// ---- Keys -----------------------------------------------------------------------------------

// Keys are the window's while none of the proxy panel's fields has them (a key reaches the
// window only while it has the keyboard).
bool MainWindow::keysAreOurs() const {
    const QWidget* f = focusWidget();
    return !(f && areas_.proxyPanel->isAncestorOf(f));
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    if (!keysAreOurs()) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Unhandled keys make no sound: every key ends here.
    e->accept();
    emit keyPressed(e->key(), e->modifiers(), e->nativeScanCode());
}

void MainWindow::keyReleaseEvent(QKeyEvent* e) {
    if (!keysAreOurs()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    e->accept();
    if (!e->isAutoRepeat()) emit keyReleased(e->key(), e->modifiers());
}
