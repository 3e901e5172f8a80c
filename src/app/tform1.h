#pragma once
// The main window: owner of every control, menu, timer and of the state the subsystems
// share. Controls carry the names the rest of the program knows them by; the form itself
// (places, captions, hints, pictures) is built in tform1_form.cpp. Behaviour lives in the
// subsystems under src/, which reach the controls through this class.
//
// Control kinds:
//   SpeedButtonN  QToolButton (checkable)      TrackBarN   tTrackBar (QSlider)
//   LabelN, ImageN QLabel                      GroupBoxN   QGroupBox
//   MemoN         QPlainTextEdit               PanelN      QFrame
//   TimerN        QTimer                       PaintBox1   QWidget (painted by the spectrum)
//   CheckBoxN     QCheckBox                    EditN       QLineEdit
//   BitBtn1, ButtonN QPushButton               TrayIcon1   QSystemTrayIcon
//   PopupMenuN    QMenu                        NN (menu items) QAction
//   ImageListN    QList<QIcon>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <atomic>
#include <mutex>

#include "app/settings.h"
#include "audio/bass.h"
#include "shell/ttrackbar.h"

class SpectrumAnalyser;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- Controls --------------------------------------------------------------------
    QFrame *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr,
              *GroupBox4 = nullptr;
    std::array<QToolButton*, 20> SpeedButtons{};  // SpeedButton0 .. SpeedButton19
    QToolButton* SpeedButton21 = nullptr;          // sleep-timer switch
    tTrackBar *TrackBar1 = nullptr, *TrackBar2 = nullptr, *TrackBar3 = nullptr,
              *TrackBar4 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
           *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
           *Label13 = nullptr, *Label14 = nullptr, *Label16 = nullptr;
    QLabel *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr,
           *Image5 = nullptr, *Image6 = nullptr;
    QPlainTextEdit *Memo1 = nullptr, *Memo2 = nullptr, *Memo3 = nullptr, *Memo4 = nullptr,
                   *Memo5 = nullptr;
    QWidget* PaintBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QPushButton *BitBtn1 = nullptr, *Button1 = nullptr, *Button2 = nullptr;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr, *PopupMenu3 = nullptr,
          *PopupMenu4 = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr, *Timer3 = nullptr, *Timer4 = nullptr,
           *Timer5 = nullptr, *Timer6 = nullptr, *Timer7 = nullptr, *Timer8 = nullptr,
           *Timer9 = nullptr;
    QList<QIcon> ImageList1, ImageList2, ImageList3, ImageList4, ImageList5, ImageList6;
    // Menu items N1 .. N56 (not every number exists); submenus are QActions with a menu.
    std::array<QAction*, 57> N{};  // N[1] is N1 ...
    QAction* item(int n) const { return N.at(n); }

    QToolButton* SpeedButton(int i) const { return SpeedButtons.at(i); }

    // ---- Identity ----------------------------------------------------------------------
    QString ProductName = QStringLiteral("Tembrola");
    QString ProgramVersion;
    QString WinVersion;

    // ---- Shared state (GUI thread unless marked) ---------------------------------------
    TSettings Settings;
    std::atomic<HSTREAM> StreamHandle{0};  // written by the connection worker
    // "flac" or "mp3"; replaced by the worker, read by the GUI thread: use the accessors.
    QString streamKind() const;
    void setStreamKind(const QString& kind);
    std::atomic<float> RadioVolume{0.2f};  // read by workers
    QString StationName;
    QString TrackTitle;
    int ActiveStation = -1;
    std::atomic<bool> ConnectInProgress{false};
    bool OutputActive = false;
    bool StationJustStarted = false;
    bool TitleAnsi = false, StationAnsi = false;
    int Muted = 0, AutoMuted = 0, UnmuteAtOnce = 0;
    bool IsExcludedTitle = false;
    bool Reapplying = false;
    bool NothingPlayedYet = true;
    int WindowShown = 1;
    int WheelStep = 1;
    QString MainHint;
    SpectrumAnalyser* spectrum = nullptr;  // the analyser in GroupBox3 (src/spectrum)

    static inline const QString SilenceText = QStringLiteral("Тишина в эфире");
    static inline const QColor ActiveColour = QColor(208, 97, 43);

private:
    mutable std::mutex streamKindMutex_;
    QString streamKind_ = QStringLiteral("mp3");
};
