#pragma once
// The menu program's window: it owns every page, subscriber and publisher
// of the program, binds and connects its message endpoints, beats its
// heartbeat, wires the subscribers, pages and state holder together, and
// moves between its 27 pages under the passcode lock (cPageRouter). "Active"
// and "maximised" mean the window is in front of the shared display
// (cWindowSystem). Everything runs in the GUI thread.

#include "menupages/PageIndex.h"
#include "PageRouter.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>

class Logger;
class QStackedWidget;
class QStringList;
class Notification;
class cJpnIpSet;
class cPageBase;
class cFpProbe;
class cZevHeartbeater;
class cZmqQtPublisher;
class cZmqSubHwStatus;
class cZmqSubLoudnessData;
class cZmqSubNetworkSettings;
class cZmqSubRackd;
class cZmqSubRotaryEnc;
class cZmqSubWebBase;
class cZmqSubsNotification;
class cZmqSubsSystemUpdate;
struct MenuInfo_s;
struct Notification_s;
struct PresetRecall_s;
struct RotaryEncEvent_t;
struct UnitSettings_s;

namespace touchdeck {

class cDolbyExit;
class cLoudnessMenu;
class cLoudnessMeter;
class cLoudnessSettings;
class cMainMenuPage;
class cMeterScales;
class cPageAudioMeters;
class cPageFavourites;
class cPageHDMISettings;
class cPageNetwork;
class cPageOutputConfig;
class cPagePasscode;
class cPagePasscodeSettings;
class cPageSysInfo;
class cPageToneMeters;
class cPageToneSettings;
class cPageUnitConfig;
class cPageVideoScreen;
class cPeerCommHandler;
class cPhaseConfig;
class cPresetSelect;
class cResetFactory;
class cSourceSelect;
class cSysOptions;
class cSystemReboot;
class cSystemUpdate;
class cUnitSettings;
class cZmqSubPeer;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the pages, subscribers and publishers (binding the request
    // socket) and shows page 0. "Dual" as the first argument after the
    // program name (any case) turns dual mode on.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Connects the subscribers, binds the publishers, starts the heartbeat
    // "Touchdeck", takes the logger, sets the black background, wires
    // everything and shows page 0.
    void Init();
    // The opt-in test probe (cFpProbe).
    cFpProbe* Probe() const { return mpProbe; }
    // The wiring; true when every connection was made (a failure is logged
    // at Warn, the others stay made).
    [[nodiscard]] bool MainConnectSignals();

    // True when the first argument after the program name is "Dual" in any
    // mix of upper and lower case.
    static bool IsDualArgument(const QStringList& args);

    int CurrentPage() const { return mRouter.Current(); }
    const cPageRouter& Router() const { return mRouter; }
    QStackedWidget* PageStack() const { return mpPageStack; }
    QWidget* Page(int index) const;
    bool IsDualMode() const { return mbDualMode; }
    int KnobMode() const { return miKnobMode; }
    bool IsSoloActive() const { return mbSoloActive; }
    bool LastRecallWasPreset() const { return mbLastRecallPreset; }
    cMainMenuPage* MainMenu() const { return mpMainMenu; }
    cPagePasscode* PasscodePage() const { return mpPasscode; }
    cPeerCommHandler* PeerHandler() const { return mpPeerComm; }
    Notification* NotificationPage() const { return mpNotification; }
    cZmqSubRotaryEnc* RotarySubscriber() const { return mpRotaryEnc; }

signals:
    void sigForceCancelExit();
    void sigDisableMenuButtons(int ePageId, bool bDisable);
    void sigSetPasscodeLock(uint8_t ePageId, bool bSetIcon);

public slots:
    void sltSwitchPage(int NewPageIndex);
    void sltMainPage();
    void sltExitToPage(int NewPage);
    void sltSetShowNotification(Notification_s* pNotifMsg);
    void sltShowNotification();
    void sltMinimizeApp();
    void sltMaximizeApp();
    void sltShowMeters();
    void sltShow(bool bShow);
    void sltWebRecalledPreset(const PresetRecall_s* pRecall);
    void sltVidInputSelectFromWeb(touchdeck::VideoInputIndices_e Index);
    void sltRecallLastType();
    void sltSourceSelected(const PresetRecall_s* pSource);
    void sltSwUpgradeMsg(const char* pcSUMessage);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltLeftBottomRotEncEvt_OtherPages(RotaryEncEvent_t* pRoEvent);
    void sltSetUnitSettings(UnitSettings_s* pUnitSettingsIn, uint ePage);
    void sltDolbyZoom(uint32_t iPairId);
    void sltExitToPreviousPage();
    void sltSetSoloChannel(int iChannelId, bool isChannelSoloed);
    void sltSetSoloCluster(int iClusterId, bool isClusterSoloed);
    void sltPassCodeAccepted(bool bRequired);
    void sltApplyPasscode(bool bAapply);
    void sltMenuInfo(const MenuInfo_s* pMenuInfo);

private:
    void SetPageStack();
    void AddPage(const QString& title, cPageBase* page, bool button);
    // Brings the router's page to the front of the stack.
    void ShowPage(int index);
    bool IsActive() const;
    void EnablePage(int page);
    void DisablePage(int page);
    void ApplyMenuPage(int page, bool isLocked, bool disabled);

    QStackedWidget* mpPageStack = nullptr;
    uint8_t muPageCounter = 0;
    cPageRouter mRouter;
    bool mbDualMode = false;
    bool mbLastRecallPreset = false;
    int miKnobMode = 0;
    bool mbSoloActive = false;

    // Pages (children of the window, then of the stack).
    cMainMenuPage* mpMainMenu = nullptr;
    cPageAudioMeters* mpAudioMeters = nullptr;
    cSourceSelect* mpSourceSelect = nullptr;
    cSysOptions* mpSysOptions = nullptr;
    cPageNetwork* mpNetwork = nullptr;
    cPageSysInfo* mpSysInfo = nullptr;
    cPageToneMeters* mpToneMeters = nullptr;
    cPageToneSettings* mpToneSettings = nullptr;
    cResetFactory* mpResetFactory = nullptr;
    cSystemUpdate* mpSystemUpdate = nullptr;
    cSystemReboot* mpSystemReboot = nullptr;
    Notification* mpNotification = nullptr;
    cMeterScales* mpMeterScales = nullptr;
    cPresetSelect* mpPresetSelect = nullptr;
    cPageFavourites* mpFavourites = nullptr;
    cLoudnessMenu* mpLoudnessMenu = nullptr;
    cLoudnessMeter* mpLoudnessMeter = nullptr;
    cLoudnessSettings* mpLoudnessSettings = nullptr;
    cPageUnitConfig* mpUnitConfig = nullptr;
    cUnitSettings* mpUnitSettings = nullptr;
    cPhaseConfig* mpPhaseConfig = nullptr;
    cPageHDMISettings* mpHdmiSettings = nullptr;
    cPageOutputConfig* mpOutputConfig = nullptr;
    cPeerCommHandler* mpPeerComm = nullptr;
    cPageVideoScreen* mpVideoScreen = nullptr;
    cDolbyExit* mpDolbyExit = nullptr;
    cPagePasscode* mpPasscode = nullptr;
    cPagePasscodeSettings* mpPasscodeSettings = nullptr;

    // Subscribers (children of the window).
    cZmqSubNetworkSettings* mpNetworkSettings = nullptr;
    cZmqSubRotaryEnc* mpRotaryEnc = nullptr;
    cZmqSubsNotification* mpNotificationSub = nullptr;
    cZmqSubPeer* mpPeerLeft = nullptr;
    cZmqSubPeer* mpPeerRight = nullptr;
    cZmqSubPeer* mpPeerCodecview = nullptr;
    cZmqSubPeer* mpPeerMetaview = nullptr;
    cZmqSubWebBase* mpWebBase = nullptr;
    cZmqSubRackd* mpRackd = nullptr;
    cZmqSubsSystemUpdate* mpInstaller = nullptr;
    cZmqSubsSystemUpdate* mpInstallHandler = nullptr;
    cZmqSubLoudnessData* mpLoudnessData = nullptr;
    cZmqSubHwStatus* mpHwStatus = nullptr;

    // Publishers (children of the window).
    cJpnIpSet* mpIpSet = nullptr;
    cZmqQtPublisher* mpPeerPub = nullptr;   // "TouchdeckPub.ipc": app switch and peer messages
    cZmqQtPublisher* mpHwmPub = nullptr;    // "FpMeterPub.ipc": hardware-manager requests
    cZmqQtPublisher* mpZoomPub = nullptr;   // tcp://127.0.0.1:6002: the Dolby zoom
    cZmqQtPublisher* mpDolbyPub = nullptr;  // "CodecviewRequest.ipc": Dolby control

    cZevHeartbeater* mpHeartbeat = nullptr;
    Logger* mpLogger = nullptr; // null when the logger could not be made
    cFpProbe* mpProbe = nullptr;
};

} // namespace touchdeck
