// The main window as the settings file sees it: position, height, sliders and the menu
// items that mirror settings; reading and writing Settings.ini for the window.
#include <QGuiApplication>
#include <QScreen>

#include "app/tform1.h"

namespace {
// Title bar and borders of the layout's window: outer height 308 for a client area of 267.
constexpr int kFrameHeight = 41;
}  // namespace

ReadContext TForm1::readContext() const {
    ReadContext ctx = SettingsContext;
    ctx.ProductName = ProductName;
    ctx.ProgramVersion = ProgramVersion;
    ctx.WinVersion = WinVersion;
    return ctx;
}

QString TForm1::DataFolder() const {
    return ::DataFolder(Settings, readContext());
}

void TForm1::Readcfg() {
    ::Readcfg(*this, Settings, SettingsFileState, readContext());
}

void TForm1::Writecfg() {
    ::Writecfg(*this, Settings, SettingsFileState, readContext());
}

QPoint TForm1::windowPosition() const {
    return pos();
}

void TForm1::moveWindow(int left, int top) {
    move(left, top);
}

void TForm1::CenterWindow() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QSize screen = s->geometry().size();
    const QSize outer(frameGeometry().width(), outerHeight());
    move(screen.width() / 2 - outer.width() / 2, screen.height() / 2 - outer.height() / 2);
}

void TForm1::setOuterHeight(int height) {
    const int client = qMax(1, height - kFrameHeight);
    setFixedSize(294, client);
    Panel1->resize(294, qMax(client, 267));
}

int TForm1::outerHeight() const {
    return height() + kFrameHeight;
}

void TForm1::setTrackBar1(int position) {
    TrackBar1->setValue(position);
}

void TForm1::setTrackBar4(int position) {
    TrackBar4->setValue(position);
}

void TForm1::setN39(bool checked, const QString& caption, const QString& hint) {
    N[39]->setChecked(checked);
    N[39]->setText(caption);
    setHint(N[39], hint);
}

bool TForm1::n52Checked() const {
    return N[52]->isChecked();
}

void TForm1::setN52Checked(bool checked) {
    N[52]->setChecked(checked);
}

void TForm1::checkFftItem(int quality) {
    if (quality >= 0 && quality <= 3) N[53 + quality]->setChecked(true);
}

void TForm1::checkN23() {
    N[23]->setChecked(true);
}
