#pragma once
// The main window: the controls at their places, the menus and the pictures. It shows what
// it is told and tells what the user did through Qt signals and the menu actions; it holds
// no session state, reads no settings and drives no behaviour. Built in
// main_window_form.cpp; the controls' objects carry the names used below.
#include <QAction>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>

#include "shell/input_filter.h"

class ClickToPositionSlider;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Commands of the menus: what the user chose arrives as their triggered() ---------
    struct Actions {
        QAction *copyTitleAction = nullptr, *toggleMuteAction = nullptr,
                *switchTitleEncodingAction = nullptr, *switchStationEncodingAction = nullptr,
                *openHistoryAction = nullptr, *keepHistoryAction = nullptr,
                *editHistoryExclusionsAction = nullptr, *openFavouritesAction = nullptr,
                *editSilentWordsAction = nullptr, *toggleCompactViewAction = nullptr,
                *toggleAlwaysOnTopAction = nullptr, *centreWindowAction = nullptr,
                *hideOrShowAction = nullptr, *openProxySettingsAction = nullptr,
                *toggleAutostartAction = nullptr, *startHiddenAction = nullptr,
                *playAtStartupAction = nullptr, *powerOffAtTimerEndAction = nullptr,
                *setSpectrumQualityHighAction = nullptr, *setSpectrumQualityNormalAction = nullptr,
                *setSpectrumQualityMediumAction = nullptr, *setSpectrumQualityLowAction = nullptr,
                *restartOnSignalLossAction = nullptr, *openManualAction = nullptr,
                *openHomePageAction = nullptr, *downloadUpdateAction = nullptr,
                *quitOrStopAction = nullptr, *editArchiveAction = nullptr,
                *copyProxySettingsAction = nullptr, *chooseStartupStationAction = nullptr,
                *editStationButtonAction = nullptr, *reloadStationButtonsAction = nullptr,
                *restoreStationButtonAction = nullptr, *saveButtonSetAction = nullptr,
                *loadButtonSetAction = nullptr, *restoreDefaultButtonSetAction = nullptr,
                *notifyNewSongAction = nullptr;
        // The submenus' own items in their parent menus.
        QAction *encodingMenuAction = nullptr, *viewMenuAction = nullptr,
                *historyMenuAction = nullptr, *autostartMenuAction = nullptr,
                *miscMenuAction = nullptr, *aboutMenuAction = nullptr,
                *spectrumQualityMenuAction = nullptr;
    };
    const Actions& actions() const { return actions_; }
    // The main menu (window, title bar and tray) and the context menus of the URLBox
    // button, the proxy text and the other station buttons.
    QMenu* mainMenu() const { return menus_.mainMenu; }
    QMenu* archiveButtonMenu() const { return menus_.archiveButtonMenu; }
    QMenu* proxySummaryMenu() const { return menus_.proxySummaryMenu; }
    QMenu* stationButtonMenu() const { return menus_.stationButtonMenu; }

    // ---- Pictures ---------------------------------------------------------------------
    struct Pictures {
        // Tray animation frames, menu pictures by index, the logos of buttons 14 and 16,
        // the favourite button's, the sleep-timer switch's and the power-off switch's looks.
        QList<QIcon> trayAnimationFrames, menuIcons, stationLogos, addFavouriteIcons,
            sleepTimerButtonIcons, powerOffSwitchPictures;
        QIcon idleTrayIcon;  // also the window's icon
        QPixmap muteNormalPicture, mutePressedPicture, muteHoverPicture;
    };
    const Pictures& pictures() const { return pictures_; }
    void setMenuImage(QAction* action, int index);  // a picture of menuIcons on an item

    // ---- Start-up --------------------------------------------------------------------
    // The looks the window takes when the program starts: play time and sleep-timer
    // lines at zero, the accent colours, the pictures of the buttons and menu items.
    void applyStartLooks();

    // ---- Stations ---------------------------------------------------------------------
    void showStationCaption(int index, const QString& caption, const QString& hint);
    QString stationCaption(int index) const;
    bool isStationButtonDown(int index) const;
    void setStationButtonDown(int index, bool down);
    void releaseStationFocus(int index);  // the click leaves no focus on the button
    void showStationActive(int index);    // accent colour
    void showStationNormal(int index);    // window colour; a logo button shows its logo
    void showStationStopped(int index);   // up, the system's colours, its logo
    void highlightStation(int index);     // the logo buttons: highlighted logo, accent
    void unhighlightStation(int index);   // the logo buttons: normal logo unless down
    void showStationLogo(int index);      // a logo button without caption: its normal logo
    void setStationButtonEnabled(int index, bool on);

    // ---- Station and title --------------------------------------------------------------
    void showStationText(const QString& text);
    void showTitleText(const QString& text);
    void showTitleBox(const QString& text);  // the two lines beside the spectrum
    QString stationText() const;
    QString titleText() const;
    QString titleBoxText() const;
    void setTitleBoxEnabled(bool on);
    void setFavouriteEnabled(bool on);
    void setSpectrumEnabled(bool on);
    QWidget* spectrumBox() const;  // the analyser paints it
    void showPlayTime(const QString& elapsed);
    void showSleepTime(const QString& remaining);
    void showStatusLine(const QString& line);  // the status line's own font, centred
    QString statusLineText() const;            // what the line shows: status or a hint
    void clearStatusLine();
    QString proxySummaryText() const;  // the proxy text as shown, the password masked

    // ---- Volume and buffer ----------------------------------------------------------------
    void setRadioVolumePosition(int position);  // moves the slider (its signal follows)
    int radioVolumePosition() const;
    void showRadioVolume(int percent);
    void setSystemVolumePosition(int position);
    void showSystemVolume(int percent);
    void setSystemVolumeEnabled(bool on);
    bool isSystemVolumeHeld() const;  // the pointer is over the computer-volume slider
    void showMuted(bool muted);       // the mute command's caption and picture
    void toggleMuteBlink();           // the mute button's picture on / off
    void restoreMutePicture(bool onlyIfHidden);
    void setBufferPosition(int position);
    int bufferPosition() const;
    void setBufferHint(const QString& hint);

    // ---- Commands ---------------------------------------------------------------------
    void showQuitOrStopCommand(bool stop);  // "Выкл." with Ctrl+Q, or "Выход"
    void showHideOrShowCommand(bool windowShown);
    void showStartHiddenCommand(bool hidden);
    void setCopyTitleEnabled(bool on);  // with its picture
    void showEncoding(bool station, bool ansi);
    void popupMainMenu(const QPoint& globalPos);

    // ---- The window -------------------------------------------------------------------
    void bringToFrontUnfocused();  // forward with no control focused
    // Whether the desktop has a tray: without one the window keeps its taskbar entry, and the
    // hints of the commands that hide into the tray say that they minimise it instead.
    void setTrayAvailable(bool available);
    void minimiseToTaskbar();
    // Shown (again) as it was before it was hidden or minimised.
    void showRestored();
    // The view: the full or the compact client height.
    void setClientHeight(int height);
    int outerHeight() const;  // with the frame the window really has
    void moveToScreenCentre();

    // ---- Sleep timer (main_window_sleep_timer.cpp) ---------------------------------------
    void setSleepTimerSliderPosition(int minutes);
    int sleepTimerSliderPosition() const;
    // Moves the sleep-timer slider as the user's own move (the wheel over it).
    void moveSleepTimerSliderByUser(int minutes);
    void showSleepTimerOn(bool on);  // the switch down with its "on" glyph, or up
    // The power-off switch and its menu item: whether the choice can be made (the timer
    // runs) and whether it is made.
    void showPowerOffSwitch(bool available, bool ticked);

    // Where the right button asked for the main menu.
    enum class TitleArea { TitleText, StationText, TitleBox, SleepTime };

    // ---- The gadget: views, hint line, keys ----------------------------------------------
    // The hint line: the window's own hint in the script face, centred; any other hint
    // left-aligned after a blank; no hint (empty) gives the line back to the status
    // (hintCleared). Also for hints the window cannot see itself, such as a context menu's
    // item with the name of the button it belongs to.
    void showHint(const QString& hint);
    // The name of the station button whose context menu is open: the hints of the menu's two
    // items that concern the button show it in brackets, however the hint arrives.
    void setStationMenuButtonName(const QString& name);
    // Title view and spectrum view change places (only while a station plays).
    void toggleTitleSpectrumView();
    bool isTitleViewShown() const;
    // A click on a station button, as the mouse gives it: the button toggles, then its
    // handler runs.
    void clickStationButton(int index);
    void showAlwaysOnTop(bool on);  // the topmost layer, the panels' bevels, the picture
    bool isProxyPanelShown() const;
    // The parts the application-wide input hooks look at.
    gadget::ApplicationInputFilter::Scene inputScene();

    // ---- Proxy panel (main_window_proxy.cpp) ---------------------------------------------
    // What the panel's fields and check box hold.
    struct ProxyFields {
        QString address, port, login, password;
        bool useProxy = false;
    };
    // The panel over the top of the window; showing it puts the focus into the address.
    void showProxyPanel(bool shown);
    void setProxyFields(const ProxyFields& fields);
    ProxyFields proxyFields() const;
    void setProxySaveEnabled(bool on);
    bool isProxySaveEnabled() const;
    void setProxySummaryText(const QString& text);  // the password already masked
    // The proxy text beside the check box, or the "use the proxy" caption.
    void showProxySummary(bool shown);
    bool isProxySummaryShown() const;
    void focusProxyAddress();
    // The fields' tags: 1 address, 2 port, 3 login, 4 password.
    enum ProxyField { ProxyAddress = 1, ProxyPort, ProxyLogin, ProxyPassword };

signals:
    void stationButtonClicked(int index);  // the button has already toggled
    void stationButtonRightClicked(int index, const QPoint& globalPos);
    void radioVolumeMoved(int position);
    void systemVolumeMoved(int position);
    void bufferMoved(int position);
    void muteButtonPressed();
    void muteButtonReleased();
    void radioVolumeNumberClicked();
    void systemVolumeNumberClicked();
    void titleMenuRequested(MainWindow::TitleArea area, const QPoint& globalPos);
    void favouriteClicked();
    void closeRequested();
    void minimisedChanged(bool minimised);  // by the program or by the desktop
    // Keys pressed and released while the window is active and no proxy field has the focus;
    // a press with the key's keyboard code (0 where the platform gives none).
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, quint32 keyboardCode);
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void hintCleared();  // no hint: the status line is to come back
    // The sleep-timer slider moved; byUser while the user holds it or turns the wheel over it.
    void sleepTimerSliderMoved(int minutes, bool byUser);
    void sleepTimerSwitchClicked(bool down);  // the switch has already toggled
    void powerOffSwitchClicked();
    // The proxy panel: keys and the mouse in its fields (field: ProxyField), the password
    // field's context menu, the check box, and its two buttons (Enter and Esc in a field
    // press them: Enter only while saving is possible).
    void proxyFieldKeyPressed(int field, int key, Qt::KeyboardModifiers modifiers);
    void proxyFieldKeyReleased(int field, int key);
    void proxyFieldMouseReleased(int field);
    void proxyPasswordMenuOpened();
    void useProxyCheckReleased();
    void useProxyCheckClicked();
    void saveProxyClicked();
    void cancelProxyClicked();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    // main_window_form.cpp: the areas of the window, the menus, the pictures.
    void buildPictures();
    void buildWindow();
    void buildStationArea();
    void buildSleepTimerArea();
    void buildTitleView();
    void buildSpectrumView();
    void fitSleepTimeLines();  // the sleep-timer lines end before the play-time line's "["
    void buildVolumeArea();
    void buildStatusLine();
    void buildProxyPanel();
    void watchProxyControls();
    bool proxyEvent(QObject* watched, QEvent* event);
    void buildMainMenu();
    void buildContextMenus();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                     const QString& hint = {}, const QKeySequence& keys = {}, int image = -1);
    void addSeparator(QMenu* menu, const char* name);
    QMenu* addSubmenu(QMenu* parent, const char* menuName, const QString& caption,
                      const QString& hint = {}, const QKeySequence& keys = {});
    void watchControls();  // the mouse behaviour of buttons, numbers and title areas
    void watchSleepTimerControls();
    bool sleepTimerEvent(QObject* watched, QEvent* event);

    bool stationEvent(QToolButton* button, int index, QEvent* event);
    bool muteButtonEvent(QEvent* event);
    bool volumeNumberEvent(QLabel* number, QEvent* event);
    QToolButton* stationButton(int index) const;
    void loadLogo(int index, bool highlighted);
    void watchGadgetControls();                         // main_window_gadget.cpp
    bool gadgetEvent(QObject* watched, QEvent* event);  // menu and view swap by the mouse
    bool keysAreOurs() const;
    QString hintUnderPointer() const;
    void endMenuHint(const QMenu* menu);  // the menu closes: its item's hint goes

    struct Areas {
        // The full view, the proxy panel over its top and the status and hint line.
        QFrame *mainPanel = nullptr, *proxyPanel = nullptr, *statusLine = nullptr;
        QLabel* statusLineText = nullptr;
        QGroupBox *stationGroup = nullptr, *titleViewGroup = nullptr, *spectrumViewGroup = nullptr,
                  *proxyGroup = nullptr;
    } areas_;
    struct StationArea {
        std::array<QToolButton*, 20> buttons{};
        ClickToPositionSlider* bufferSlider = nullptr;
    } stations_;
    struct SleepTimerArea {
        QLabel* powerOffSwitch = nullptr;
        ClickToPositionSlider* sleepTimerSlider = nullptr;
        QToolButton* sleepTimerButton = nullptr;
        bool powerOffTicked = false;  // the hover look is only for an unticked switch
        bool sliderByUser = false;    // the slider moves by the wheel
    } sleepTimer_;
    struct TitleViews {
        QLabel *stationText = nullptr, *titleText = nullptr;
        QLabel *titleViewSleepTime = nullptr, *spectrumViewSleepTime = nullptr;
        QPlainTextEdit* titleBox = nullptr;
        QPushButton* favouriteButton = nullptr;
        QWidget* spectrumBox = nullptr;
    } titles_;
    struct VolumeArea {
        QLabel* muteButton = nullptr;
        ClickToPositionSlider *radioVolumeSlider = nullptr, *systemVolumeSlider = nullptr;
        QLabel *radioVolumeNumber = nullptr, *radioVolumeNumberShadow = nullptr;
        QLabel *systemVolumeNumber = nullptr, *systemVolumeNumberShadow = nullptr;
        bool muted = false;  // the hover look is only for an un-muted button
    } volume_;
    struct ProxyPanel {
        QCheckBox* useProxyCheck = nullptr;
        QLabel *useProxyLabel = nullptr, *proxySummary = nullptr, *proxyAddressLabel = nullptr,
               *proxyPortLabel = nullptr, *proxyLoginLabel = nullptr, *proxyPasswordLabel = nullptr;
        QLineEdit *proxyAddressEdit = nullptr, *proxyPortEdit = nullptr, *proxyLoginEdit = nullptr,
                  *proxyPasswordEdit = nullptr;
        QPushButton *saveProxyButton = nullptr, *cancelProxyButton = nullptr;
    } proxy_;
    struct Menus {
        QMenu *mainMenu = nullptr, *archiveButtonMenu = nullptr, *proxySummaryMenu = nullptr,
              *stationButtonMenu = nullptr;
        QMenu *encodingMenu = nullptr, *viewMenu = nullptr, *historyMenu = nullptr,
              *autostartMenu = nullptr, *miscMenu = nullptr, *aboutMenu = nullptr,
              *spectrumQualityMenu = nullptr;
    } menus_;
    Actions actions_;
    Pictures pictures_;
    QString stationMenuButtonName_;
    bool trayAvailable_ = true;
};
