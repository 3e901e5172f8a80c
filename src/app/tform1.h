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
#include <memory>
#include <mutex>

#include "app/settings.h"
#include "app/settings_file.h"
#include "audio/bass.h"
#include "shell/ttrackbar.h"

class SpectrumAnalyser;
namespace titles {
class FormTitlesHost;
class TitlesController;
}  // namespace titles

class TForm1 : public QWidget, public SettingsHost {
    Q_OBJECT
public:
    // Run: build the form and run the creation sequence (the program's window).
    // FormOnly: build the form only; FormCreate() may be called later (tests).
    enum class Creation { Run, FormOnly };
    explicit TForm1(QWidget* parent = nullptr, Creation creation = Creation::Run);
    ~TForm1() override;

    // ---- Controls --------------------------------------------------------------------
    QFrame *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr,
              *GroupBox4 = nullptr;
    std::array<QToolButton*, 20> SpeedButtons{};  // SpeedButton0 .. SpeedButton19
    QToolButton* SpeedButton21 = nullptr;         // sleep-timer switch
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
    QLabel* Panel3Label = nullptr;  // the text of the status and hint line inside Panel3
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
    // Named submenus of PopupMenu1 (their items are N8 "Кодировка", N18 "Вид", N24 "История",
    // N32 "Автозагрузка", N5 "Разное", N6 "О программе") and the spectrum-quality submenu.
    QMenu *MenuEncoding = nullptr, *MenuView = nullptr, *MenuHistory = nullptr,
          *MenuAutorun = nullptr, *MenuMisc = nullptr, *MenuAbout = nullptr,
          *MenuSpectrum = nullptr;
    QAction* SpectrumAnalyser1 = nullptr;  // "Качество Spectrum Analyser" (holds N53..N56)
    // Pictures shown by the hidden picture controls: the idle tray icon (Image1) and the
    // three looks of the mute button (Image3 normal, Image4 pressed, Image5 hover).
    QIcon Image1Icon;
    QPixmap Image3Picture, Image4Picture, Image5Picture;

    QToolButton* SpeedButton(int i) const { return SpeedButtons.at(i); }

    // ---- Identity ----------------------------------------------------------------------
    QString ProductName = QStringLiteral("Tembrola");
    QString ProgramVersion;
    QString WinVersion;

    // ---- Shared state (GUI thread unless marked) ---------------------------------------
    TSettings Settings;
    SettingsState SettingsFileState;  // stored password form and the settings flags
    // Identity and folders handed to the settings reader (tests point the folders elsewhere).
    ReadContext SettingsContext;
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
    QString TitleEncodingName = QStringLiteral("UTF-8");
    QString StationEncodingName = QStringLiteral("UTF-8");
    int StartStation = 0;  // the station the start-up play routine presses

    // ---- Lifecycle -----------------------------------------------------------------------
    void FormCreate();         // the creation sequence (run by the constructor unless FormOnly)
    void FormDestroy();        // spectrum bitmap, audio output, settings; run once, on destruction
    void saveForSessionEnd();  // the settings written now (the session is ending)
    void N1Click();            // exit ("Выход") or stop ("Выкл.") command
    void N2Click();         // hide into the tray ("Скрыть") or show ("Развернуть")
    void SetOff();          // N1 becomes the stop command
    void SetExit();         // N1 becomes the exit command
    bool N1IsExit() const;  // N1 shows its exit form
    void restart() override;     // start a new copy that resumes the station, and quit
    QString RestartProgram;      // what restart() starts; empty: this program's own executable
    void Focus();                // bring the window forward with no control focused
    bool FixPlayExists() const;  // the restart marker fixplay.tmp is in the data folder
    // The data folder, always ending with '/'.
    QString DataFolder() const;
    bool creationDone() const { return creationDone_; }
    // Sets a picture of ImageList2 on a menu item.
    void setMenuImage(QAction* action, int index);

    // Opens a file with the desktop's default application for a MIME type whatever the
    // file's own extension (the text editor for "text/plain"). Failures are not reported.
    static void OpenWithDefault(const QString& file, const QString& mimeType);
    static void OpenAsText(const QString& file) {
        OpenWithDefault(file, QStringLiteral("text/plain"));
    }

    // Hint text of a control or menu item (shown in the status line by the hint hook).
    static QString hintOf(const QObject* o);
    static void setHint(QWidget* w, const QString& hint, bool toolTip = true);
    static void setHint(QAction* a, const QString& hint);
    // A text from a stream or a file made fit for a tool tip (the tray's too): shown as it
    // is, markup included.
    static QString plainToolTip(const QString& text);

    // ---- What the settings file needs from the window (tform1_settings.cpp) --------------
    QPoint windowPosition() const override;
    void moveWindow(int left, int top) override;
    void CenterWindow() override;
    void setOuterHeight(int height) override;
    int outerHeight() const;  // client height plus the layout's 41 pixels of frame
    void setTrackBar1(int position) override;
    void setTrackBar4(int position) override;
    void setN39(bool checked, const QString& caption, const QString& hint) override;
    bool n52Checked() const override;
    void setN52Checked(bool checked) override;
    void checkFftItem(int quality) override;
    void checkN23() override;
    bool nothingPlayedYet() const override { return NothingPlayedYet; }
    void setReapplying(bool on) override { Reapplying = on; }
    float volumeToKeep(float stored) override;  // src/playback/volume.cpp
    // Station road (src/playback/tform1_playback.cpp): radio volume number, buffer hint,
    // full-buffer state.
    void SetRadioVolNum() override;
    void bufferHint() override;
    void enterFullBuffer() override;
    // Spectrum area (src/spectrum/tform1_spectrum.cpp).
    void SelectSpecType() override;
    void CheckBox1Click() override;
    void setSpectrumCaption(const QString& caption) override;

    static inline const QString TuningText = QStringLiteral("Настраиваемся на волну радиостанции ");
    // 36 blanks, "[", 9 blanks, "]", 3 blanks and "Play Time ".
    static inline const QString PlayTimePrefix = QString(36, QLatin1Char(' ')) + QLatin1Char('[') +
                                                 QString(9, QLatin1Char(' ')) +
                                                 QStringLiteral("]   Play Time ");
    static inline const QString PlayTimeZero = QStringLiteral("0:00:00.0");

    static inline const QString SilenceText = QStringLiteral("Тишина в эфире");
    static inline const QColor ActiveColour = QColor(208, 97, 43);

    // ---- Steps of other subsystems called by the lifecycle. Each does nothing until its
    // subsystem supplies it (defaults in tform1_hooks.cpp; move a definition out of that
    // file into the subsystem's own file when implementing it).
    void installAppHintHook();      // window shell: hint changes go to the status line
    void installAppMessageHook();   // window shell: application-wide message hook
    void installSliderFrameProc();  // window shell: slider frames painted away
    void Readcfg();                 // settings file (tform1_settings.cpp): read or create and apply
    void Writecfg();                // settings file (tform1_settings.cpp): write
    ReadContext readContext() const;
    void ReadCfgStBtn();          // stations: per-button files
    void BitmapOnSB14();          // stations: logo of button 14
    void BitmapOnSB16();          // stations: logo of button 16
    void VeriVer();               // update check on its worker
    void RandomNote();            // spectrum: random note caption
    void SpectrumBitmapCreate();  // spectrum: off-screen bitmap, height limit, SelectSpecType, fill
    void SpectrumBitmapFree();    // spectrum: frees the off-screen bitmap
    int ReadBtnPlay();            // stations: station number of fixplay.tmp, file deleted
    void WriteBtnPlay();          // stations: writes fixplay.tmp for ActiveStation
    void playSB();                // stations: presses and plays StartStation
    void CheckAutoRun() override;  // autorun: N34 and the autostart entry
    void unregautorun();           // autorun: removes the autostart entry
    void bassdeactivate();         // playback: releases the audio output
    void freeStream(HSTREAM h);    // engine: frees a stream (BASS_StreamFree)
    void SilentFix();              // titles: the idle display
    void ComBackFontColor();       // stations: normal look of the active button
    void stopTrayAnimation();      // titles: the tray icon stops animating

    // ---- Track titles (src/titles/tform1_titles.cpp): history, repeats, auto-mute,
    // favourites, copy. Created by the creation sequence before the settings are read;
    // destroyed by FormDestroy after the last settings write, while the controls live.
    std::unique_ptr<titles::FormTitlesHost> TitlesWindowHost;
    std::unique_ptr<titles::TitlesController> Titles;  // null until created
    void installTitles();
    void ReadPlayHistory() override;
    void ReadExWords() override;
    void ReadSilentWords() override;
    void WritePlayHistory() override;
    void clearHistoryMemo() override;
    void disableBitBtn1() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();      // tform1_form.cpp: every control, menu, timer and the tray icon
    void buildPictures();  // tform1_form.cpp: image lists and pictures
    void runCreationSteps();

    bool creationDone_ = false;
    bool destroyed_ = false;
    mutable std::mutex streamKindMutex_;
    QString streamKind_ = QStringLiteral("mp3");
};
