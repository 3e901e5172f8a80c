// The main window as the settings file sees it: position, height, sliders and the menu
// items that mirror settings; reading and writing Settings.ini for the window.
#include <QGuiApplication>
#include <QScreen>

#include "app/main_window.h"

namespace {
// Title bar and borders of the layout's window: outer height 308 for a client area of 267.
constexpr int kFrameHeight = 41;
}  // namespace

// Starts from the stored settingsContext and overlays the window's own product name and versions,
// so every folder lookup, read and write below uses the same identity.
ReadContext MainWindow::readContext() const {
    ReadContext ctx = settingsContext;
    ctx.ProductName = ProductName;
    ctx.ProgramVersion = ProgramVersion;
    ctx.WinVersion = WinVersion;
    return ctx;
}

QString MainWindow::dataFolder() const {
    return ::dataFolder(Settings, readContext());
}

void MainWindow::readSettings() {
    ::readSettings(*this, Settings, settingsFileState, readContext());
}

void MainWindow::writeSettings() {
    ::writeSettings(*this, Settings, settingsFileState, readContext());
}

QPoint MainWindow::windowPosition() const {
    return pos();
}

void MainWindow::moveWindow(int left, int top) {
    move(left, top);
}

// Centres the outer frame, title bar included, on the primary screen. With no primary screen the
// window stays where it is. Example: on a 1920×1080 screen an outer height of 308 gives top 540 −
// 154 = 386.
void MainWindow::moveToScreenCentre() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QSize screen = s->geometry().size();
    const QSize outer(frameGeometry().width(), outerHeight());
    move(screen.width() / 2 - outer.width() / 2, screen.height() / 2 - outer.height() / 2);
}

// The fixed size is the client area, which is the outer height minus 41: 308 gives 267 and 138
// gives 97. The panel keeps at least 267 rows, so the short window clips the panel rather than
// squeezing it.
void MainWindow::setOuterHeight(int height) {
    const int client = qMax(1, height - kFrameHeight);
    setFixedSize(294, client);
    mainPanel->resize(294, qMax(client, 267));
}

// Inverse of setOuterHeight: a client height of 267 reports 308.
int MainWindow::outerHeight() const {
    return height() + kFrameHeight;
}

void MainWindow::setRadioVolumeSlider(int position) {
    radioVolumeSlider->setValue(position);
}

void MainWindow::setBufferSlider(int position) {
    bufferSlider->setValue(position);
}

void MainWindow::setPlayAtStartupAction(bool checked, const QString& caption, const QString& hint) {
    playAtStartupAction->setChecked(checked);
    playAtStartupAction->setText(caption);
    setHint(playAtStartupAction, hint);
}

bool MainWindow::restartOnSignalLoss() const {
    return restartOnSignalLossAction->isChecked();
}

void MainWindow::setRestartOnSignalLoss(bool checked) {
    restartOnSignalLossAction->setChecked(checked);
}

// Index 0 is high quality and 3 is low. Any other value leaves the menu checks as they are.
void MainWindow::checkFftItem(int quality) {
    QAction* const qualities[4] = {setSpectrumQualityHighAction, setSpectrumQualityNormalAction,
                                   setSpectrumQualityMediumAction, setSpectrumQualityLowAction};
    if (quality >= 0 && quality <= 3) qualities[quality]->setChecked(true);
}

void MainWindow::checkKeepHistoryAction() {
    keepHistoryAction->setChecked(true);
}
