/*
 * Owns the menu's pages, subscribers and publishers and ties them together. The constructor
 * creates the objects and the page stack; Init then opens the message channels and connects
 * subscriber signals to pages and to the window's own slots. Page changes go through mRouter,
 * which answers with the page to show, and ShowPage puts that page on screen. Three flags shape
 * the rest: whether a preset or a source was recalled last, whether a channel is soloed, and which
 * page the knob drives. Menu information arriving from the server sets locks, icons and enabled
 * buttons.
 */
#include "MainWindow.h"

#include "FpConnect.h"
#include "LogText.h"
#include "LoudnessMenu.h"
#include "MainMenuPage.h"
#include "PeerCommHandler.h"
#include "SysOptions.h"
#include "UnitSettings.h"
#include "ZmqSubPeer.h"
#include "menupages/LoudnessMeter.h"
#include "menupages/LoudnessSettings.h"
#include "menupages/PageFavourites.h"
#include "menupages/PresetSelect.h"
#include "menupages/SourceSelect.h"
#include "menupages/DolbyExit.h"
#include "menupages/MeterScales.h"
#include "menupages/PageAudioMeters.h"
#include "menupages/PageHDMISettings.h"
#include "menupages/PageNetwork.h"
#include "menupages/PageOutputConfig.h"
#include "menupages/PagePasscode.h"
#include "menupages/PagePasscodeSettings.h"
#include "menupages/PageSysInfo.h"
#include "menupages/PageToneMeters.h"
#include "menupages/PageToneSettings.h"
#include "menupages/PageUnitConfig.h"
#include "menupages/PageVideoScreen.h"
#include "menupages/PhaseConfig.h"
#include "menupages/ResetFactory.h"
#include "menupages/SystemReboot.h"
#include "menupages/SystemUpdate.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "JpnIpSet.h"
#include "Logger.h"
#include "MenuInfo.h"
#include "MqNames.h"
#include "FpProbe.h"
#include "ZevHeartbeater.h"
#include "ZmqQtPublisher.h"
#include "ZmqSubHwStatus.h"
#include "ZmqSubLoudnessData.h"
#include "ZmqSubNetworkSettings.h"
#include "ZmqSubRackd.h"
#include "ZmqSubRotaryEnc.h"
#include "ZmqSubWebBase.h"
#include "ZmqSubsNotification.h"
#include "ZmqSubsSystemUpdate.h"
#include "display/WindowSystem.h"
#include "pages/Notification.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QStackedWidget>

#include <cstring>
#include <string>

using namespace mqnames;

namespace touchdeck {

namespace {

constexpr const char* kHeartbeatKey = kAppTouchdeck;
// sltSwUpgradeMsg compares the whole text, so a change of case or an added character stops the
// jump to the update page.
constexpr const char* kSwUpgradeText = "Starting software upgrade";

} // namespace

// Only creates and arranges objects; the SetupAndRun and InitSocket calls are left to Init. The
// children take this window as parent, so Qt deletes them with it.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setGeometry(0, 0, 320, 240);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName(QString::fromLatin1(kAppTouchdeck));

    // Read here but used only in Init, which passes it to the Codecview peer.
    mbDualMode = IsDualArgument(QCoreApplication::arguments());

    mpNetworkSettings = new cZmqSubNetworkSettings(this);
    mpNotificationSub = new cZmqSubsNotification(this);
    mpIpSet = new cJpnIpSet(this);
    mpHeartbeat = new cZevHeartbeater(this);
    mpWebBase = new cZmqSubWebBase(this);
    mpRackd = new cZmqSubRackd(this);
    mpRotaryEnc = new cZmqSubRotaryEnc(this);
    mpInstaller = new cZmqSubsSystemUpdate(this);
    mpInstallHandler = new cZmqSubsSystemUpdate(this);
    mpHwStatus = new cZmqSubHwStatus(this);

    mpMainMenu = new cMainMenuPage(this);
    mpAudioMeters = new cPageAudioMeters(this);
    mpAudioMeters->hide();
    mpSourceSelect = new cSourceSelect(this);
    mpPresetSelect = new cPresetSelect(this);
    mpSysOptions = new cSysOptions(this);
    mpSysInfo = new cPageSysInfo(this);
    mpNetwork = new cPageNetwork(this);
    mpResetFactory = new cResetFactory(this);
    mpSystemUpdate = new cSystemUpdate(this);
    mpToneMeters = new cPageToneMeters(this);
    mpToneSettings = new cPageToneSettings(this);
    mpSystemReboot = new cSystemReboot(this);
    mpNotification = new Notification(this);
    mpMeterScales = new cMeterScales(this);
    mpFavourites = new cPageFavourites(this);
    mpLoudnessMenu = new cLoudnessMenu(this);
    mpLoudnessMeter = new cLoudnessMeter(this);
    mpLoudnessSettings = new cLoudnessSettings(this);
    mpUnitConfig = new cPageUnitConfig(this);
    mpUnitSettings = new cUnitSettings(this);
    mpPhaseConfig = new cPhaseConfig(this);
    mpHdmiSettings = new cPageHDMISettings(this);
    mpOutputConfig = new cPageOutputConfig(this);
    mpPeerComm = new cPeerCommHandler(this);
    mpPeerComm->hide(); // the state holder is a page that is never shown
    mpVideoScreen = new cPageVideoScreen(this);
    mpDolbyExit = new cDolbyExit(this);
    mpPasscode = new cPagePasscode(this);
    mpPasscodeSettings = new cPagePasscodeSettings(this);

    // Each of these four publishers gets its own address in Init and must have it before pages
    // send through it.
    mpPeerPub = new cZmqQtPublisher(this);
    mpHwmPub = new cZmqQtPublisher(this);
    mpZoomPub = new cZmqQtPublisher(this);
    mpDolbyPub = new cZmqQtPublisher(this);
    mpPeerLeft = new cZmqSubPeer(this);
    mpPeerRight = new cZmqSubPeer(this);
    mpPeerCodecview = new cZmqSubPeer(this);
    mpPeerMetaview = new cZmqSubPeer(this);
    mpLoudnessData = new cZmqSubLoudnessData(this);
    // Must exist before SetPageStack, because AddPage connects pages to it.
    mpProbe = new cFpProbe(this);

    // Needs the pages created above: it collects their pointers and hands them to the stack.
    SetPageStack();
    sltSwitchPage(PAGE_MAIN_MENU);
}

MainWindow::~MainWindow() = default;

// The first argument is the program name, so the word is looked for in second place only. "dual"
// and "DUAL" count as well; later arguments are not looked at.
bool MainWindow::IsDualArgument(const QStringList& args)
{
    return args.size() > 1 && args.at(1).compare(QLatin1String("Dual"), Qt::CaseInsensitive) == 0;
}

// Starts the subscribers, opens the publisher sockets, hands the publishers to the pages and makes
// the remaining connections. Call it once, after construction: it uses the objects and the page
// stack made there.
void MainWindow::Init()
{
    mpNetworkSettings->SetupAndRun(kSysSettings);
    mpNotificationSub->SetupAndRun(kNotificationPub);
    mpWebBase->SetupAndRun(kAppServer);
    mpRotaryEnc->SetupAndRun(kHwmStatesIpc);
    mpInstaller->SetupAndRun(kSwInstallerPub);
    mpInstallHandler->SetupAndRun(kSwInstallHandlerPub);
    // Together with mpRotaryEnc and mpHwStatus this makes three subscribers on the same endpoint,
    // each passing on its own kind of message through its own signals.
    mpRackd->SetupAndRun(kHwmStatesIpc);
    mpHwStatus->SetupAndRun(kHwmStatesIpc);

    cJsonPublishWeb::InitSocket();
    mpNetwork->SetIpSetPublisher(mpIpSet);

    mpHeartbeat->Init(kHeartbeatKey);

    mpPeerLeft->SetupAndRun(kBarviewLeftPub);
    mpPeerRight->SetupAndRun(kBarviewRightPub);
    mpPeerCodecview->SetupAndRun(kCodecviewPub);
    mpPeerMetaview->SetupAndRun(kMetaviewPub);

    // The sockets are opened before the publishers are handed to the pages below, so no page
    // receives one that has no address yet.
    mpPeerPub->InitSocket(kTouchdeckPub);
    mpHwmPub->InitSocket(kFpMeterPub);

    mpAudioMeters->InitPublisher(mpPeerPub);
    mpMeterScales->InitPublisher(mpPeerPub);
    mpSourceSelect->InitPublisher(mpPeerPub);
    mpFavourites->InitPublisher(mpPeerPub);
    mpPresetSelect->InitPublisher(mpPeerPub);
    mpDolbyExit->InitAppMsgsPublisher(mpPeerPub);
    // Takes no argument, unlike the calls above: this page and the reboot page do not share
    // mpPeerPub.
    mpResetFactory->InitPublisher();
    mpSystemReboot->InitPublisher();

    mpDolbyPub->InitSocket(kCodecviewRequest);
    mpDolbyExit->InitDolbyControlPublisher(mpDolbyPub);

    mpLoudnessData->SetupAndRun(kLc1LoudnessDataPub);

    mpPeerComm->InitPublishers(mpHwmPub);

    // The port is a number but is passed as text. The temporary string lives until the call ends,
    // so the pointer holds only during it.
    mpZoomPub->InitSocket(kDolbyZoomAddress, std::to_string(kDolbyZoomPort).c_str());
    mpPeerComm->InitDolbyZoomPublisher(mpZoomPub);

    mpPeerCodecview->SetDualMode(mbDualMode);

    // main configured the logger before anything could log; the window
    // keeps it (and takes it as its own when main could not).
    mpLogger = Logger::GetInstance();
    // Without a logger the window still runs; the warning below is then left out too.
    if (mpLogger != nullptr) {
        mpLogger->SetModuleName(kHeartbeatKey);
        mpLogger->SetLogLevel(MsgLevel_Debug);
        // Attached only when it is not yet, so a logger set up earlier keeps its existing link.
        if (!mpLogger->isMqAttached())
            (void)mpLogger->AttachMqOverIpc();
        mpLogger->AttachConsole();
    }

    cWindowSystem::GetInstance()->SetBackground(QBrush(cSysColor::GetColor(QStringLiteral("Black"))));

    mpProbe->Watch(this, mpPageStack);
    // The test runs the connections whether or not there is a logger, as it stands first in the
    // condition. A failure gives a warning, not a stop.
    if (!MainConnectSignals() && mpLogger != nullptr)
        mpLogger->Warn("%s|%u|\"Could not connect sig/slot in MainConnectSignals().\\n\"", "MainWindow",
                       static_cast<unsigned>(__LINE__));
    sltSwitchPage(PAGE_MAIN_MENU);
}

// Gives null for an index that has no page, as QStackedWidget::widget does.
QWidget* MainWindow::Page(int index) const
{
    return mpPageStack->widget(index);
}

// Fills the stack so that a page's position equals its PAGE_ number, which is what lets ShowPage
// use the router's answer as a stack index.
void MainWindow::SetPageStack()
{
    muPageCounter = 0;
    mpPageStack = new QStackedWidget(this);
    mpPageStack->setGeometry(geometry());
    setCentralWidget(mpPageStack);
    // Takes index 0 directly, without AddPage, so the main menu gets no button for itself and none
    // of the exit connections made there.
    mpPageStack->addWidget(mpMainMenu);
    ++muPageCounter;
    // The order is the page numbering: the entry at position n lands at index n + 1. So
    // mpLoudnessMenu is page 1, mpFavourites 4, mpVideoScreen 7 and mpPasscodeSettings 26. Moving
    // or inserting an entry shifts the pages after it away from their titles and constants.
    cPageBase* const pages[] = {
        mpLoudnessMenu, mpSourceSelect,     mpPresetSelect, mpFavourites,     mpUnitSettings, mpSysOptions,
        mpVideoScreen,  mpLoudnessMeter,    mpLoudnessSettings, mpMeterScales, mpNetwork,     mpSysInfo,
        mpResetFactory, mpSystemUpdate,     mpSystemReboot, mpToneMeters,     mpToneSettings, mpNotification,
        mpUnitConfig,   mpPhaseConfig,      mpHdmiSettings, mpAudioMeters,    mpDolbyExit,    mpOutputConfig,
        mpPasscode,     mpPasscodeSettings,
    };
    for (cPageBase* page : pages) {
        // Read before AddPage, which raises the counter. Pages up to PAGE_SYSTEM_OPTIONS get a
        // main menu button; later ones are reached in other ways.
        const int index = muPageCounter;
        AddPage(QString::fromLatin1(PageTitle(index)), page, index <= PAGE_SYSTEM_OPTIONS);
    }
    muPageCounter = PAGE_NONE;
    mpPageStack->setCurrentIndex(mRouter.Start());
}

// Puts the page at the next index and connects the signals that every stacked page shares, so a
// page can ask to leave without knowing the window.
void MainWindow::AddPage(const QString& title, cPageBase* page, bool button)
{
    const int index = muPageCounter++;
    // The stack becomes the page's parent here and from then on owns it.
    mpPageStack->insertWidget(index, page);
    if (button)
        mpMainMenu->AddButton(title, index);
    bool ok = true;
    FpConnectDirect(ok, page, &cPageBase::sigExitToMainMenu, this, &MainWindow::sltMainPage);
    FpConnectDirect(ok, page, &cPageBase::sigExitToPreviousPage, this, &MainWindow::sltExitToPreviousPage);
    FpConnectDirect(ok, page, &cPageBase::sigExitToPage, this, &MainWindow::sltExitToPage);
    // Runs the other way: the window tells the pages to drop what they are doing before it moves
    // away from them.
    FpConnectDirect(ok, this, &MainWindow::sigForceCancelExit, page, &cPageBase::sltForceCancelExit);
    FpConnectDirect(ok, page, &cPageBase::sigShowNotification, this, &MainWindow::sltShowNotification);
    // Pages that tell what they were asked do so to the probe.
    if (page->metaObject()->indexOfSignal("sigProbeNote(QString)") >= 0)
        FpConnect(ok, page, SIGNAL(sigProbeNote(QString)), mpProbe, SLOT(sltNote(QString)));
    // Reports once per page, and the page stays in the stack even when a connection failed.
    if (!ok)
        FpZevError("Sig/Slot connect failure in AddPage().\n");
}

// Connects message sources to pages and to the window, and returns whether it worked. Qt calls the
// slots of one signal in the order they were connected, so the order of lines sharing a signal
// matters.
bool MainWindow::MainConnectSignals()
{
    bool ok = true;
    FpConnectDirect(ok, mpMainMenu, &cMainMenuPage::sigSwitchScreen, this, &MainWindow::sltSwitchPage);
    FpConnectDirect(ok, mpNetworkSettings, &cZmqSubNetworkSettings::sigNewNetworkSettings, mpNetwork,
                    &cPageNetwork::sltNewConfigReceived);
    FpConnectDirect(ok, mpNetworkSettings, &cZmqSubNetworkSettings::sigNewSystemInfo, mpSysInfo,
                    &cPageSysInfo::sltSystemInfo);
    FpConnectDirect(ok, mpNotificationSub, &cZmqSubsNotification::sigNotificationMsg, this,
                    &MainWindow::sltSetShowNotification);
    // The knob goes to two slots. This one picks a list page by knob mode; the next one feeds the
    // tone, loudness and scale pages.
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigLeftBottomRotEncEvt, this,
                    &MainWindow::sltLeftBottomRotEncEvt);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigLeftBottomRotEncEvt, this,
                    &MainWindow::sltLeftBottomRotEncEvt_OtherPages);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewToneInfoData, mpToneMeters, &cPageToneMeters::sltSetValues);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewToneInfoData, mpToneSettings,
                    &cPageToneSettings::sltSetValues);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewToneInfoData, mpPeerComm, &cPeerCommHandler::sltSetValues);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, mpUnitConfig,
                    &cPageUnitConfig::sltSetUnitSettings);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, mpHdmiSettings,
                    &cPageHDMISettings::sltSetUnitSettings);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, mpSourceSelect,
                    &cSourceSelect::sltSetUnitSettings);
    // Settings from the server enter the same slot as those set on the HDMI and unit configuration
    // pages further down.
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, mpPeerComm, &cPeerCommHandler::sltSetUnitSettings);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, this, &MainWindow::sltSetUnitSettings);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewAnalogReference, mpOutputConfig,
                    &cPageOutputConfig::sltSetAnalogReference);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewHardwareInfo, mpSysInfo, &cPageSysInfo::sltHwInfo);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewHardwareInfo, mpMainMenu, &cMainMenuPage::sltHwInfo);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewHardwareInfo, mpSourceSelect, &cSourceSelect::sltHwInfo);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewPresetCollection, mpPresetSelect,
                    &cPresetSelect::sltCollectionArrived);
    // Connected before the pages that take the same signal, so the window's recall flags are
    // already set when they react.
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, this, &MainWindow::sltWebRecalledPreset);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, mpPresetSelect,
                    &cPresetSelect::sltPresetRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, mpSourceSelect,
                    &cSourceSelect::sltPresetRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, mpDolbyExit, &cDolbyExit::sltPresetRecalled);
    FpConnectDirect(ok, mpSourceSelect, &cSourceSelect::sigVidInputSelect, this, &MainWindow::sltVidInputSelectFromWeb);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigMeterScaleInfo, mpMeterScales, &cMeterScales::sltSetMeterScale);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, mpSourceSelect,
                    &cSourceSelect::sltSourceRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, this, &MainWindow::sltSourceSelected);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, mpPresetSelect,
                    &cPresetSelect::sltSourceSelected);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, mpDolbyExit, &cDolbyExit::sltSourceSelected);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSouceSelectParams, mpSourceSelect,
                    &cSourceSelect::sltSourceSelectedParams);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewFavPresetCollection, mpFavourites,
                    &cPageFavourites::sltCollectionArrived);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewPhase, mpPhaseConfig, &cPhaseConfig::sltSetPhase);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigMenuInfo, this, &MainWindow::sltMenuInfo);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigMenuInfo, mpPasscodeSettings,
                    &cPagePasscodeSettings::sltMenuInfo);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigMenuMainJsonObj, mpPasscodeSettings,
                    &cPagePasscodeSettings::sltRecieveMenuInfoData);
    // Messages raised by the source page take the same path as those received from outside, with
    // the same level and front-window checks.
    FpConnectDirect(ok, mpSourceSelect, &cSourceSelect::sigNotificationMsg, this, &MainWindow::sltSetShowNotification);
    FpConnectDirect(ok, mpSysOptions, &cSysOptions::sigMinimizeApp, this, &MainWindow::sltShowMeters);
    FpConnectDirect(ok, mpAudioMeters, &cPageAudioMeters::sigMinimizeApp, this, &MainWindow::sltShowMeters);
    FpConnectDirect(ok, mpMeterScales, &cMeterScales::sigMinimizeApp, this, &MainWindow::sltShowMeters);
    FpConnectDirect(ok, mpPeerCodecview, &cZmqSubPeer::sigShowApp, this, &MainWindow::sltShow);
    FpConnectDirect(ok, mpPeerMetaview, &cZmqSubPeer::sigKespDolbyStatus, mpDolbyExit, &cDolbyExit::sltSetDecoderData);
    FpConnectDirect(ok, mpToneMeters, &cPageToneMeters::sigSetToneInfoData, mpPeerComm,
                    &cPeerCommHandler::sltSetToneControl);
    FpConnectDirect(ok, mpToneSettings, &cPageToneSettings::sigSetToneInfoData, mpPeerComm,
                    &cPeerCommHandler::sltSetToneControl);
    FpConnectDirect(ok, mpUnitConfig, &cPageUnitConfig::sigSetNumMeters, mpSourceSelect,
                    &cSourceSelect::sltSetChannelMeters);
    // Both installer channels feed the same page, so it cannot tell from the call which of them
    // sent a message.
    for (cZmqSubsSystemUpdate* installer : {mpInstaller, mpInstallHandler}) {
        FpConnectDirect(ok, installer, &cZmqSubsSystemUpdate::sigSUMessages, mpSystemUpdate,
                        &cSystemUpdate::slotSetUpdateMessage);
        FpConnectDirect(ok, installer, &cZmqSubsSystemUpdate::sigNewSUPackages, mpSystemUpdate,
                        &cSystemUpdate::slotSetSUInfo);
    }
    // A second loop, so the update page already holds the text when the window's slot brings that
    // page up.
    for (cZmqSubsSystemUpdate* installer : {mpInstaller, mpInstallHandler})
        FpConnectDirect(ok, installer, &cZmqSubsSystemUpdate::sigSUMessages, this, &MainWindow::sltSwUpgradeMsg);
    FpConnectDirect(ok, mpHdmiSettings, &cPageHDMISettings::sigSetUnitSettings, mpPeerComm,
                    &cPeerCommHandler::sltSetUnitSettings);
    FpConnectDirect(ok, mpUnitConfig, &cPageUnitConfig::sigSetUnitSettings, mpPeerComm,
                    &cPeerCommHandler::sltSetUnitSettings);
    for (cZmqSubPeer* meters : {mpPeerLeft, mpPeerRight}) {
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigNewMutePublish, mpPeerComm, &cPeerCommHandler::sltPublishMute);
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigVolumeGainPublish, mpPeerComm,
                        &cPeerCommHandler::sltPublishVolumeGain);
    }
    // Codecview takes part in speaker routing but not in the mute and volume connections above.
    for (cZmqSubPeer* peer : {mpPeerLeft, mpPeerRight, mpPeerCodecview})
        FpConnectDirect(ok, peer, &cZmqSubPeer::sigSpeakerRoutePub, mpPeerComm,
                        &cPeerCommHandler::sltPublishSpeakerRoute);
    for (cZmqSubPeer* meters : {mpPeerLeft, mpPeerRight}) {
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigUpdateChannelSolo, this, &MainWindow::sltSetSoloChannel);
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigUpdateClusterSolo, this, &MainWindow::sltSetSoloCluster);
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigSendDolbyZoomPair, mpPeerComm,
                        &cPeerCommHandler::sltPublishDolbyPair);
        // Comes after the connection to mpPeerComm, so the pair is passed on before the window
        // changes page.
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigSendDolbyZoomPair, this, &MainWindow::sltDolbyZoom);
    }
    // The element type is spelled out because the pointers have different types, from which a
    // plain braced list could not deduce one.
    for (cListPage* page : std::initializer_list<cListPage*>{mpSourceSelect, mpFavourites, mpPresetSelect})
        FpConnectDirect(ok, page, &cListPage::sigSetSourceParamName, mpVideoScreen,
                        &cPageVideoScreen::sltSetParamRotarySourceName);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, mpVideoScreen,
                    &cPageVideoScreen::sltSourceRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, mpVideoScreen,
                    &cPageVideoScreen::sltPresetRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, mpVideoScreen,
                    &cPageVideoScreen::sltSetUnitSettings);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigSDIStatus, mpVideoScreen, &cPageVideoScreen::sltSetSDIStatus);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigVideoEnabled, mpVideoScreen,
                    &cPageVideoScreen::sltVideoStatus);
    FpConnectDirect(ok, mpVideoScreen, &cPageVideoScreen::sigShowVideo, mpPeerComm, &cPeerCommHandler::sltShowVideo);
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigLoudnessConfig, mpLoudnessSettings,
                    &cLoudnessSettings::sltSetLoudnessConfig);
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigLoudnessConfig, mpLoudnessMeter,
                    &cLoudnessMeter::sltSetLoudnessConfig);
    FpConnectDirect(ok, mpLoudnessData, &cZmqSubLoudnessData::sigNewLoudnessData, mpLoudnessMeter,
                    &cLoudnessMeter::sltSetLoudnessData);
    // A change made on the settings page reaches the meter directly, through the slot that also
    // takes the configuration from mpRackd.
    FpConnectDirect(ok, mpLoudnessSettings, &cLoudnessSettings::sigFpLoudConfig, mpLoudnessMeter,
                    &cLoudnessMeter::sltSetLoudnessConfig);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewChanConfig, mpLoudnessMeter,
                    &cLoudnessMeter::sltSetChanConfig);
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigLoudnessCommand, mpLoudnessMeter,
                    &cLoudnessMeter::sltSetLoudnessCmdFromWeb);
    // The slot is overloaded, so the argument type must be named: this one takes the record, and
    // the loop below uses the version with a plain number.
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigLoudnessCluster, mpLoudnessMeter,
                    QOverload<LoudnessCluster_t*>::of(&cLoudnessMeter::sltUpdateLoudnessCluster));
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigSetLoudnessCluster, mpLoudnessMeter,
                    &cLoudnessMeter::sltSetLoudnessCluster);
    for (cZmqSubPeer* meters : {mpPeerLeft, mpPeerRight})
        FpConnectDirect(ok, meters, &cZmqSubPeer::sigSetLoudnessCluster, mpLoudnessMeter,
                        QOverload<int>::of(&cLoudnessMeter::sltUpdateLoudnessCluster));
    FpConnectDirect(ok, mpPeerCodecview, &cZmqSubPeer::sigSendPeerDolbySpeakerAssignment, mpPeerComm,
                    &cPeerCommHandler::sltSendPeerMsgsToBarviewIPC);
    FpConnectDirect(ok, mpPasscode, &cPagePasscode::sigPasswordAccepted, this, &MainWindow::sltPassCodeAccepted);
    FpConnectDirect(ok, mpPasscodeSettings, &cPagePasscodeSettings::sigSetPasscode, this,
                    &MainWindow::sltApplyPasscode);
    // The gate page learns a newly set passcode at once, through the slot that sltMenuInfo also
    // calls.
    FpConnectDirect(ok, mpPasscodeSettings, &cPagePasscodeSettings::sigNewPassword, mpPasscode,
                    &cPagePasscode::sltSetPasscode);
    for (cSubMenuPage* menu : std::initializer_list<cSubMenuPage*>{mpLoudnessMenu, mpUnitSettings, mpSysOptions})
        FpConnectDirect(ok, this, &MainWindow::sigDisableMenuButtons, menu, &cSubMenuPage::sltDisableMenuButtons);
    // Lock icons go to the main menu and the three sub-menus alike; the main menu skips pages for
    // which it has no button.
    FpConnectDirect(ok, this, &MainWindow::sigSetPasscodeLock, mpMainMenu, &cMainMenuPage::sltSetLockIcon);
    for (cSubMenuPage* menu : std::initializer_list<cSubMenuPage*>{mpLoudnessMenu, mpUnitSettings, mpSysOptions})
        FpConnectDirect(ok, this, &MainWindow::sigSetPasscodeLock, menu, &cSubMenuPage::sltSetLockIcon);
    return ok;
}

// Guards the slots that should act only while this window is in front: notifications, the list
// knob and the video input change.
bool MainWindow::IsActive() const
{
    return cWindowSystem::GetInstance()->IsInFront(this);
}

// Shows an index that the router has already approved. Calling it with a page the router was not
// asked about would leave mRouter.Current() out of step with the screen.
void MainWindow::ShowPage(int index)
{
    if (mpPageStack->currentIndex() != index)
        mpPageStack->setCurrentIndex(index);
}

void MainWindow::sltSwitchPage(int NewPageIndex)
{
    ShowPage(mRouter.SwitchPage(NewPageIndex));
}

void MainWindow::sltMainPage()
{
    ShowPage(mRouter.MainPage());
}

// An invalid number is only logged; the window then shows whatever page the router answered with.
void MainWindow::sltExitToPage(int NewPage)
{
    bool invalid = false;
    const int shown = mRouter.ExitToPage(NewPage, &invalid);
    if (invalid)
        FpZevError("sltExitToPage got an invalid page index: %d", NewPage);
    ShowPage(shown);
}

void MainWindow::sltExitToPreviousPage()
{
    ShowPage(mRouter.ExitToPreviousPage());
}

// The argument is ignored: the signal itself means success, and the router knows which page was
// waiting behind the gate.
void MainWindow::sltPassCodeAccepted(bool)
{
    ShowPage(mRouter.PassCodeAccepted());
}

void MainWindow::sltApplyPasscode(bool bAapply)
{
    ShowPage(mRouter.ApplyLock(bAapply));
}

// Loads the message into the notification page, and shows that page only for warnings, errors and
// critical messages. While another window is in front the message is dropped, not kept for later.
void MainWindow::sltSetShowNotification(Notification_s* pNotifMsg)
{
    if (pNotifMsg == nullptr || !IsActive())
        return;
    // Asked for before the router is told to show the notification, so that the way back leads to
    // the page the user was on.
    const int returnPage = mRouter.NotificationReturnPage();
    mpNotification->SetNotification(pNotifMsg->Level, FieldText(pNotifMsg->Title).c_str(),
                                     FieldText(pNotifMsg->Msg).c_str(), returnPage);
    if (pNotifMsg->Level == MsgLevel_Warn || pNotifMsg->Level == MsgLevel_Error ||
        pNotifMsg->Level == MsgLevel_Critical)
        ShowPage(mRouter.Show(PAGE_NOTIFICATION));
}

// Shows the notification page again with the text it already holds; only the page to return to is
// renewed.
void MainWindow::sltShowNotification()
{
    if (!IsActive())
        return;
    mpNotification->SetPreviousPage(mRouter.NotificationReturnPage());
    ShowPage(mRouter.Show(PAGE_NOTIFICATION));
}

void MainWindow::sltMinimizeApp()
{
    cWindowSystem::GetInstance()->Minimise(this);
}

void MainWindow::sltMaximizeApp()
{
    cWindowSystem::GetInstance()->BringToFront(this);
}

void MainWindow::sltShowMeters()
{
}

// Only true has an effect; false does not minimise the window.
void MainWindow::sltShow(bool bShow)
{
    if (bShow)
        sltMaximizeApp();
}

// Notes that a preset came last, ends the solo block on the knob and makes the main menu the page
// to go back to. The record's content is not needed.
void MainWindow::sltWebRecalledPreset(const PresetRecall_s*)
{
    mbLastRecallPreset = true;
    mbSoloActive = false;
    mRouter.SetPrevious(PAGE_MAIN_MENU);
}

void MainWindow::sltSourceSelected(const PresetRecall_s*)
{
    mbLastRecallPreset = false;
    mbSoloActive = false;
}

// Repeats the last kind of recall. The flag is true after a preset and false after a source or
// video input change, so a preset followed by a source recalls the source.
void MainWindow::sltRecallLastType()
{
    if (mbLastRecallPreset)
        mpPresetSelect->sltRecallPreset();
    else
        mpSourceSelect->sltRecallSource();
}

// Returns to the main menu after a video input change, unless the audio meters are showing.
void MainWindow::sltVidInputSelectFromWeb(VideoInputIndices_e Index)
{
    // Set before the checks, so it holds even for "no change" and while another window is in
    // front.
    mbLastRecallPreset = false;
    if (Index == VIDEO_INPUT_NO_CHANGE || !IsActive())
        return;
    // Also done when the audio meters stay on screen, so that leaving them later leads to the main
    // menu.
    mRouter.SetPrevious(PAGE_MAIN_MENU);
    if (mRouter.Current() == PAGE_AUDIO_METERS)
        return;
    // Sent before the page changes, while the page being left is still the current one.
    emit sigForceCancelExit();
    ShowPage(mRouter.MainPage());
}

// Jumps to the update page when the start text arrives. Unlike the notification slots it does not
// ask for the window to be in front, but brings it there. Once the update page is current, a
// repeated message changes nothing.
void MainWindow::sltSwUpgradeMsg(const char* pcSUMessage)
{
    if (pcSUMessage == nullptr || std::strcmp(pcSUMessage, kSwUpgradeText) != 0 ||
        mRouter.Current() == PAGE_SYSTEM_UPDATE)
        return;
    emit sigForceCancelExit();
    // GateOrShow rather than Show, so the router can put the passcode page first when the target
    // is locked.
    ShowPage(mRouter.GateOrShow(PAGE_SYSTEM_UPDATE));
    sltMaximizeApp();
}

// Brings up the Dolby programs page, or the gate before it, and the window with it. The value is
// not used here; mpPeerComm gets it from the same signal.
void MainWindow::sltDolbyZoom(uint32_t)
{
    ShowPage(mRouter.GateOrShow(PAGE_DOLBY_PROGRAMS));
    sltMaximizeApp();
    mbSoloActive = false;
}

// Sends a knob event to one list page. Events are dropped while another window is in front or a
// channel is soloed.
void MainWindow::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent == nullptr || !IsActive() || mbSoloActive)
        return;
    // A release without a turn carries nothing to act on. A release with CountChange 1 still
    // passes, as does a press with CountChange 0.
    if (pRoEvent->SwitchChange == mqencoder::kSwitchReleased && pRoEvent->CountChange == 0)
        return;
    const int current = mRouter.Current();
    // On these pages the knob must not also scroll a list. The loudness meter and the scales get
    // the event through sltLeftBottomRotEncEvt_OtherPages.
    if (current == PAGE_LOUDNESS_METER || current == PAGE_SPEAKER_OPTIONS || current == PAGE_METER_SCALES)
        return;
    // The mode comes from the unit settings. Unknown values fall to the source list, so a mode of
    // 0 or 7 acts there.
    switch (miKnobMode) {
    case 1:
        mpPresetSelect->sltLeftBottomRotEncEvt(pRoEvent);
        break;
    case 2:
        mpFavourites->sltLeftBottomRotEncEvt(pRoEvent);
        break;
    case 3:
        mpSourceSelect->RotEncNoOperation(pRoEvent);
        break;
    default:
        mpSourceSelect->sltLeftBottomRotEncEvt(pRoEvent);
        break;
    }
}

// Hands the event to three pages whichever page is current. Only a null event or an active solo
// stops it; neither the front window nor the list knob's release filter is checked here.
void MainWindow::sltLeftBottomRotEncEvt_OtherPages(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent == nullptr || mbSoloActive)
        return;
    mpToneMeters->sltLeftBottomRotEncEvt(pRoEvent);
    mpLoudnessMeter->sltLeftBottomRotEncEvt(pRoEvent);
    mpMeterScales->sltLeftBottomRotEncEvt(pRoEvent);
}

// Keeps only the knob mode from the record. With null the former mode stays in force.
void MainWindow::sltSetUnitSettings(UnitSettings_s* pUnitSettingsIn, uint)
{
    if (pUnitSettingsIn != nullptr)
        miKnobMode = pUnitSettingsIn->RotarySourceSelect;
}

// While this flag is set, both knob slots ignore the knob. The channel number plays no part.
void MainWindow::sltSetSoloChannel(int, bool isChannelSoloed)
{
    mbSoloActive = isChannelSoloed;
}

// A cluster message clears the flag whatever its arguments say, so the knob works again after it.
void MainWindow::sltSetSoloCluster(int, bool)
{
    mbSoloActive = false;
}

// Reaches the button wherever it is: the main menu is called directly, the sub-menus through the
// signal. The signal's flag means "disable", hence false here.
void MainWindow::EnablePage(int page)
{
    mpMainMenu->EnableButton(page);
    emit sigDisableMenuButtons(page, false);
}

void MainWindow::DisablePage(int page)
{
    mpMainMenu->DisableButton(page);
    emit sigDisableMenuButtons(page, true);
}

// Applies one page's entry to the router, the buttons and the icons. For most pages, "disabled"
// greys out the locked ones without an icon; with the lock on they stay usable but carry the icon;
// otherwise they are enabled and bare. A page with isLocked true thus ends greyed, marked or plain
// in these three cases.
void MainWindow::ApplyMenuPage(int page, bool isLocked, bool disabled)
{
    // Read from the router, which sltMenuInfo has updated with FpLocked before the first page is
    // applied.
    const bool lock = mRouter.IsLockOn();
    if (page == PAGE_PASSCODE_SETTINGS) {
        mRouter.SetLocked(page, true); // always behind the gate
        if (disabled) {
            // The second signal wins, so the icon ends up set whatever isLocked says.
            emit sigSetPasscodeLock(page, false);
            emit sigSetPasscodeLock(page, true);
            isLocked ? DisablePage(page) : EnablePage(page);
        } else if (lock) {
            EnablePage(page);
            emit sigSetPasscodeLock(page, isLocked);
        } else {
            // Only the icon changes here; the button stays enabled or disabled as it was.
            emit sigSetPasscodeLock(page, true);
        }
        return;
    }
    // Recorded in each of the cases below, even when no icon is shown.
    mRouter.SetLocked(page, isLocked);
    if (disabled) {
        emit sigSetPasscodeLock(page, false);
        // System options stays enabled even when locked, so the pages behind it can still be
        // reached.
        if (page == PAGE_SYSTEM_OPTIONS || !isLocked)
            EnablePage(page);
        else
            DisablePage(page);
    } else if (lock) {
        EnablePage(page);
        emit sigSetPasscodeLock(page, isLocked);
    } else {
        EnablePage(page);
        emit sigSetPasscodeLock(page, false);
    }
}

// Takes over the passcode, the lock state and the page entries, then shows the page the router
// settles on. Without a record nothing changes.
void MainWindow::sltMenuInfo(const MenuInfo_s* pMenuInfo)
{
    if (pMenuInfo == nullptr)
        return;
    const MenuInfo_s& m = *pMenuInfo;
    // The limit is one less than the field size, which leaves out the last byte of the field.
    mpPasscode->sltSetPasscode(QString::fromStdString(FieldText(m.Passcode, kMenuInfoPasscodeSize - 1)));
    mRouter.BeginMenuInfo(m.FpLocked != 0);
    // A record without pages keeps the former page locks; one with pages replaces them, so a page
    // it does not name loses its lock.
    if (m.Count >= 1) {
        mRouter.ClearLocks();
        // Count comes from the message, so it is cut to the size of the Pages array before it
        // serves as loop bound.
        const int count = m.Count < kMenuInfoMaxPages ? m.Count : kMenuInfoMaxPages;
        for (int i = 0; i < count; ++i) {
            const std::string name = FieldText(m.Pages[i].Name);
            const int page = PageOfMenuName(name.c_str());
            // An unknown name skips only its own entry; the rest of the record still applies.
            if (page == PAGE_NONE) {
                FP_CONSOLE_LIMITED(FpZevError, "ERROR : Page Name is invalid : %s \n", LogShownText(name).c_str());
                continue;
            }
            ApplyMenuPage(page, m.Pages[i].isLocked != 0, m.FpDisabled != 0);
        }
    }
    // Comes last, so the router chooses with the new locks in place.
    ShowPage(mRouter.EndMenuInfo());
}

} // namespace touchdeck
