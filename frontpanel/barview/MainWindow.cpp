/*
 * Runs the meter program's frameless window for the left or the right display, chosen by the first
 * program argument. The constructor creates the listeners and pages and fills the page stack; Init
 * then starts the listeners, the publisher and the heartbeat, and joins the signals. After that,
 * messages go from the listeners straight into slots of the audio meter and video pages, or into
 * this window, which chooses the page and hides or raises itself. Which endpoints and heartbeat
 * key are used all follows from mPeerEndpoint, set once in the constructor.
 */
#include "MainWindow.h"

#include "FpConnect.h"

#include "JsonParsePeerBase.h"
#include "JsonParsePeerMetersBase.h"
#include "PageAudioMeter.h"
#include "PageVideoScreen.h"
#include "ZmqSubDolbyStatus.h"
#include "ZmqSubsHbMon.h"

#include "FpConsole.h"
#include "JsonParseMeterData.h"
#include "Logger.h"
#include "MqNames.h"
#include "FpProbe.h"
#include "SingletonGlobal.h"
#include "ZevHeartbeater.h"
#include "ZmqQtPublisher.h"
#include "ZmqSubHwStatus.h"
#include "ZmqSubLoudnessData.h"
#include "ZmqSubRackd.h"
#include "ZmqSubRotaryEnc.h"
#include "ZmqSubWebBase.h"
#include "ZmqSubsNotification.h"
#include "display/WindowSystem.h"
#include "images/FpImages.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"
#include "style/SystemColor.h"
#include "widgets/LabelMenu.h"

#include <QApplication>
#include <QDebug>
#include <QPixmap>
#include <QStackedWidget>

using namespace mqnames;

namespace barview {

namespace {

// The number the meter program gives cSingletonGlobal.
constexpr int kProgramNumber = 5;
// Highest index sltExitToPage accepts. A page added after the video page has to move this bound,
// or requests for it end on the menu.
constexpr int kLastPage = MainWindow::PAGE_VIDEO;

} // namespace

// Matches the first argument without regard to case but returns the constant's own spelling,
// because the comparisons made later, such as in PeerEndpointOf, are exact. The result is empty
// when there is no argument or it names neither display.
QString MainWindow::DisplayNameOf(const QStringList& args)
{
    if (args.size() < 2)
        return QString();
    for (const char* name : {kBarviewLeftDisplay, kBarviewRightDisplay}) {
        if (args.at(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(name);
    }
    return QString();
}

// Crosses the sides: the left display gets the right one's publisher and the other way round. An
// empty name gives an empty endpoint, which OwnEndpoint and ListenEndpoint then treat like the
// left display.
QString MainWindow::PeerEndpointOf(const QString& displayName)
{
    if (displayName == QLatin1String(kBarviewLeftDisplay))
        return QString::fromLatin1(kBarviewRightPub);
    if (displayName == QLatin1String(kBarviewRightDisplay))
        return QString::fromLatin1(kBarviewLeftPub);
    return QString();
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setGeometry(0, 0, 320, 240);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    mDisplayName = DisplayNameOf(QCoreApplication::arguments());
    mPeerEndpoint = PeerEndpointOf(mDisplayName);
    if (!mDisplayName.isEmpty())
        qDebug("Display Unit : %s", qPrintable(mDisplayName));
    setObjectName(mDisplayName.isEmpty() ? QString::fromLatin1(kAppBarview) : mDisplayName);
    (void)cSingletonGlobal::GetInstance(mDisplayName, kProgramNumber);

    // Everything created from here on gets this window as its parent, which leaves the deleting to
    // Qt's object tree and lets the destructor stay default.
    mpHeartbeat = new cZevHeartbeater(this);
    mpNotificationSub = new cZmqSubsNotification(this);
    mpWebBase = new cZmqSubWebBase(this);
    mpRackd = new cZmqSubRackd(this);
    mpDolbyStatus = new cZmqSubDolbyStatus(this);
    mpHbMon = new cZmqSubsHbMon(this);
    mpMenu = new cMainMenuPage(this);
    // The framework's menu page carries the Dolby programs' title.
    if (auto* title = mpMenu->findChild<cLabelMenu*>())
        title->setText(QStringLiteral("Menu"));
    mpAudioMeter = new cPageAudioMeter(this);
    mpNotification = new Notification(this);
    mpVideo = new cPageVideoScreen(this);
    mpPublisher = new cZmqQtPublisher(this);
    // Two objects of one class, told apart only by the endpoint each is given in Init and by the
    // signals MainConnectSignals takes from each.
    mpPeerMenu = new cJsonParsePeerBase(this);
    mpPeerCodecview = new cJsonParsePeerBase(this);
    mpMeterData = new cJsonParseMeterData(this);
    mpPeerMeters = new cJsonParsePeerMetersBase(this);
    mpRotaryEnc = new cZmqSubRotaryEnc(this);
    mpHwStatus = new cZmqSubHwStatus(this);
    mpLoudnessData = new cZmqSubLoudnessData(this);
    mpProbe = new cFpProbe(this);

    // Needs the menu and the three pages created above, and must itself come before the first page
    // switch, because it creates mpPageStack.
    SetPageStack();
    sltSwitchPage(PAGE_AUDIO_METER);
}

MainWindow::~MainWindow() = default;

// Worked out from the peer, not from the display name: a peer on the left means this is the right
// display. Any other value, an empty one included, gives the left publisher.
const char* MainWindow::OwnEndpoint() const
{
    return mPeerEndpoint == QLatin1String(kBarviewLeftPub) ? kBarviewRightPub : kBarviewLeftPub;
}

// Each display beats with the other display's key.
const char* MainWindow::HeartbeatKey() const
{
    // Without a display name the peer is empty and the right key is used.
    return mPeerEndpoint == QLatin1String(kBarviewLeftPub) ? kBarviewLeftBeat : kBarviewRightBeat;
}

// Makes the same test as OwnEndpoint with the results swapped, so the window does not listen to
// its own publisher. Returning mPeerEndpoint would not do: it is empty without a display name,
// where this gives the right publisher.
const char* MainWindow::ListenEndpoint() const
{
    return mPeerEndpoint == QLatin1String(kBarviewLeftPub) ? kBarviewLeftPub : kBarviewRightPub;
}

int MainWindow::CurrentPage() const
{
    return mpPageStack->currentIndex();
}

// Call after construction. The pages receive their publisher before MainConnectSignals joins the
// listeners to them, so no page slot runs on a listener's signal without one.
void MainWindow::Init()
{
    mpPeerMenu->SetupAndRun(kTouchdeckPub);
    mpPeerCodecview->SetupAndRun(kCodecviewPub);
    mpMeterData->SetupAndRun(kHwmMeterDataPub);
    // Four listeners are set up on this same endpoint: the rotary encoder, hardware status, Dolby
    // status and rackd ones.
    mpRotaryEnc->SetupAndRun(kHwmStatesIpc);
    mpNotificationSub->SetupAndRun(kNotificationPub);
    mpHwStatus->SetupAndRun(kHwmStatesIpc);
    mpDolbyStatus->SetupAndRun(kHwmStatesIpc);
    mpRackd->SetupAndRun(kHwmStatesIpc);
    mpHbMon->SetupAndRun(kHbMonPub);
    mpWebBase->SetupAndRun(kAppServer);
    mpLoudnessData->SetupAndRun(kLc1LoudnessDataPub);

    // main configured the logger before anything could log; the window
    // keeps it (and takes it as its own when main could not).
    mpLogger = Logger::GetInstance();
    if (mpLogger != nullptr) {
        mpLogger->SetLogLevel(MsgLevel_Debug);
        mpLogger->SetModuleName(kAppBarview);
        // A logger that is already attached is left alone. The result of attaching is dropped, so
        // a failure here does not keep the console from being attached.
        if (!mpLogger->isMqAttached())
            (void)mpLogger->AttachMqOverIpc();
        mpLogger->AttachConsole();
    }

    // The left display publishes on kBarviewLeftPub and, two lines on, listens to
    // kBarviewRightPub; the right display does the reverse.
    mpPublisher->InitSocket(OwnEndpoint());
    mpHeartbeat->Init(HeartbeatKey());
    mpPeerMeters->SetupAndRun(ListenEndpoint());

    mpVideo->SetPublisher(mpPublisher);
    mpAudioMeter->SetPublisher(mpPublisher);

    cWindowSystem::GetInstance()->SetBackground(QBrush(cSysColor::GetColor(QStringLiteral("Black"))));

    mpProbe->Watch(this, mpPageStack);
    // A failed connection is reported to the log and the console, but the program carries on with
    // the connections that were made.
    if (!MainConnectSignals()) {
        if (mpLogger != nullptr)
            mpLogger->Warn("%s|%u|\"Could not connect sig/slot in MainConnectSignals().\\n\"", "MainWindow",
                           static_cast<unsigned>(__LINE__));
        FpZevError("Could not connect sig/slot in MainConnectSignals().\n");
    }
}

// The order of the calls fixes the page indexes: menu 0, audio meter 1, notification 2, video 3.
// The PAGE_ constants are used directly as stack indexes, so they have to agree with this order.
// The menu is added by hand because AddPage would give it a button in itself.
void MainWindow::SetPageStack()
{
    muPageCounter = 0;
    mpPageStack = new QStackedWidget(this);
    mpPageStack->setGeometry(geometry());
    setCentralWidget(mpPageStack);
    mpPageStack->addWidget(mpMenu);
    ++muPageCounter;
    AddPage("Audio Meter", mpAudioMeter);
    AddPage("Notification", mpNotification);
    AddPage("Video Input", mpVideo);
}

void MainWindow::AddPage(const char* name, cPageBase* page)
{
    // The value before the increment serves both as the place in the stack and as the number given
    // to the menu button, which keeps the two in step.
    const int index = muPageCounter++;
    mpPageStack->insertWidget(index, page);
    mpMenu->AddButton(name, uint8_t(index), nullptr);
    bool ok = true;
    FpConnectDirect(ok, page, &cPageBase::sigExitToMainMenu, this, &MainWindow::sltMainPage);
    FpConnectDirect(ok, page, &cPageBase::sigExitToPage, this, &MainWindow::sltExitToPage);
    // Runs the other way from its neighbours, from window to page, so a single emission reaches
    // every page that was added.
    FpConnectDirect(ok, this, &MainWindow::sigForceCancelExit, page, &cPageBase::sltForceCancelExit);
    FpConnectDirect(ok, page, &cPageBase::sigShowNotification, this, &MainWindow::sltShowNotification);
    FpConnectDirect(ok, page, &cPageBase::sigSetShowNotification, this, &MainWindow::sltSetShowNotification);
    if (!ok)
        FpZevError("Sig/Slot connect failure in AddPage().");
}

// Every connection is tried even after one has failed, since ok is only looked at by the caller at
// the end. The order of the lines counts where one signal has several receivers: Qt calls directly
// connected slots in the order they were connected.
bool MainWindow::MainConnectSignals()
{
    cPageAudioMeter* meters = mpAudioMeter;
    bool ok = true;
    FpConnectDirect(ok, mpMenu, &cMainMenuPage::sigSwitchScreen, this, &MainWindow::sltSwitchPage);
    FpConnectDirect(ok, mpPeerMenu, &cJsonParsePeerBase::sigShowApp, this, &MainWindow::sltShow);
    FpConnectDirect(ok, mpPeerCodecview, &cJsonParsePeerBase::sigShowApp, this, &MainWindow::sltShow);
    // Source name, meter set and meter count are taken from the menu program's listener only. The
    // Dolby program's listener supplies show requests and the messages to be passed on, connected
    // further down.
    FpConnectDirect(ok, mpPeerMenu, &cJsonParsePeerBase::sigSetSourceParamName, meters,
                    &cPageAudioMeter::sltSetParamRotarySourceName);
    FpConnectDirect(ok, mpPeerMenu, &cJsonParsePeerBase::sigSetSourceParamName, mpVideo,
                    &cPageVideoScreen::sltSetParamRotarySourceName);
    FpConnectDirect(ok, mpPeerMenu, &cJsonParsePeerBase::sigSetSourceMeterSetNum, meters,
                    &cPageAudioMeter::sltSetSourceMeterSetNum);
    FpConnectDirect(ok, mpPeerMenu, &cJsonParsePeerBase::sigSetSourceMeterNumbers, meters,
                    &cPageAudioMeter::sltSetNumMeters);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigMeterScaleInfo, meters, &cPageAudioMeter::sltSetMeterScale);
    FpConnectDirect(ok, mpMeterData, &cJsonParseMeterData::sigNewMeterData, meters, &cPageAudioMeter::sltPullMeterData);
    // Here the page drives the listener: it asks for meter data to be subscribed or dropped as it
    // needs.
    FpConnectDirect(ok, meters, &cPageAudioMeter::sigSubscribeMeterData, mpMeterData,
                    &cJsonParseMeterData::sltSubscribeToMeterSocket);
    FpConnectDirect(ok, meters, &cPageAudioMeter::sigUnSubscribeMeterData, mpMeterData,
                    &cJsonParseMeterData::sltUnSubscribeMeterSocket);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigRightBottomRotEncEvt, meters,
                    &cPageAudioMeter::sltRightBottomRotEncEvt);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigLeftBottomRotEncEvt, meters,
                    &cPageAudioMeter::sltLeftBottomRotEncEvt);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigHeadPhonePlugStatus, meters,
                    &cPageAudioMeter::sltHeadphonePlugStatus);
    FpConnectDirect(ok, mpVideo, &cPageVideoScreen::sigShowVideo, meters, &cPageAudioMeter::sltShowVideo);
    FpConnectDirect(ok, mpNotificationSub, &cZmqSubsNotification::sigNotificationMsg, this,
                    &MainWindow::sltSetShowNotification);
    FpConnectDirect(ok, mpNotificationSub, &cZmqSubsNotification::sigNotificationMsg, meters,
                    &cPageAudioMeter::sltSetShowNotification);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigNewChanConfig, meters, &cPageAudioMeter::sltSetChanConfig);
    // Three receivers for one recall: the meter page handles it first, then the window, which may
    // switch pages, then the video page.
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, meters, &cPageAudioMeter::sltSourceRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, this, &MainWindow::sltWebRecalledSource);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigSourceSelected, mpVideo, &cPageVideoScreen::sltSourceRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, meters, &cPageAudioMeter::sltPresetRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigWebRecalledPreset, this, &MainWindow::sltWebRecalledPreset);
    FpConnectDirect(ok, mpDolbyStatus, &cZmqSubDolbyStatus::sigNewDolbyDetectData, meters,
                    &cPageAudioMeter::sltDolbyDetectInfo);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, meters, &cPageAudioMeter::sltSetUnitSettings);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigUnitSettings, mpVideo, &cPageVideoScreen::sltSetUnitSettings);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigSDIStatus, meters, &cPageAudioMeter::sltSetSDIStatus);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigSDIStatus, mpVideo, &cPageVideoScreen::sltSetSDIStatus);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigVolume, meters, &cPageAudioMeter::sltSetVolume);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigBalance, meters, &cPageAudioMeter::sltSetBalance);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigVideoEnabled, mpVideo, &cPageVideoScreen::sltVideoStatus);
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigSetLoudnessCluster, meters, &cPageAudioMeter::sltSetLoudnessCluster);
    FpConnectDirect(ok, mpRackd, &cZmqSubRackd::sigLoudnessConfig, meters, &cPageAudioMeter::sltSetLoudnessConfig);
    FpConnectDirect(ok, mpHbMon, &cZmqSubsHbMon::sigSUExitApp, this, &MainWindow::sltSwUpgradeCommandStop);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigUpdateClusterSolo, meters,
                    &cPageAudioMeter::sltUpdateSoloCluster);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigUpdateChannelSolo, meters,
                    &cPageAudioMeter::sltUpdateSoloChannel);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigLoudnessActivate, meters,
                    &cPageAudioMeter::sltSetLoudnessMode);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigSetLoudnessCluster, meters,
                    &cPageAudioMeter::sltUpdateLoudnessCluster);
    // Goes to the window and not to the meter page, because the answer to a zoom on the other
    // display is to hide this one.
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigSendDolbyZoomPair, this,
                    &MainWindow::sltDolbyZoomedByPeerMeters);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigUpdateChannelGain, meters,
                    &cPageAudioMeter::sltUpdateChGain);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigUpdateSpeakerRoute, meters,
                    &cPageAudioMeter::sltUpdateChannelRoute);
    FpConnectDirect(ok, mpPeerMeters, &cJsonParsePeerMetersBase::sigUpdateChannelGainFlag, meters,
                    &cPageAudioMeter::sltUpdateChannelGainFlag);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBase::sigDolbyDecoderSettings, meters,
                    &cPageAudioMeter::sltSetDolbyDecoderSettings);
    // Four signals end in two slots: mute and recall share one, Dolby control and loudness the
    // other. The topic passed as the first argument is what tells them apart.
    FpConnectDirect(ok, mpPeerCodecview, &cJsonParsePeerBase::sigSendPeerMuteMsg, meters,
                    &cPageAudioMeter::sltSendPeerAppMsgs);
    FpConnectDirect(ok, mpPeerCodecview, &cJsonParsePeerBase::sigSendPeerRecallLastSource, meters,
                    &cPageAudioMeter::sltSendPeerAppMsgs);
    FpConnectDirect(ok, mpPeerCodecview, &cJsonParsePeerBase::sigSendPeerDolbyControlData, meters,
                    &cPageAudioMeter::sltSendDolbyControlMessages);
    FpConnectDirect(ok, mpPeerCodecview, &cJsonParsePeerBase::sigSendPeerDolbyLoudnessData, meters,
                    &cPageAudioMeter::sltSendDolbyControlMessages);
    FpConnectDirect(ok, mpLoudnessData, &cZmqSubLoudnessData::sigNewLoudnessData, meters,
                    &cPageAudioMeter::sltSetLoudnessData);
    FpConnectDirect(ok, this, &MainWindow::sigNote, mpProbe, &cFpProbe::sltNote);
    return ok;
}

// Does no range check of its own; sltExitToPage checks the index before coming here, and the other
// callers in this class pass PAGE_ constants.
void MainWindow::sltSwitchPage(int NewPageIndex)
{
    mpPageStack->setCurrentIndex(NewPageIndex);
}

void MainWindow::Minimise()
{
    cWindowSystem::GetInstance()->Minimise(this);
    emit sigNote(QStringLiteral("Minimised"));
}

void MainWindow::Maximise()
{
    cWindowSystem::GetInstance()->BringToFront(this);
    emit sigNote(QStringLiteral("Maximised"));
}

// Leaving a page for the main menu hides the whole window instead of showing PAGE_MENU; the
// current page index stays as it was.
void MainWindow::sltMainPage()
{
    Minimise();
}

void MainWindow::sltExitToPage(int NewPage)
{
    // An index such as -1 is reported as received and then replaced by the menu page, so the stack
    // still gets a page to show.
    if (NewPage < 0 || NewPage > kLastPage) {
        FpZevError("sltExitToPage got an invalid page index: %d", NewPage);
        NewPage = PAGE_MENU;
    }
    sltSwitchPage(NewPage);
}

void MainWindow::sltShow(bool bShow)
{
    if (!bShow) {
        Minimise();
        return;
    }
    // Being shown leads to the audio meter whatever page was current before. The repaint draws at
    // once instead of waiting for the event loop to get round to it.
    Maximise();
    sltSwitchPage(PAGE_AUDIO_METER);
    repaint();
}

void MainWindow::RecallShowsMeters(const PresetRecall_s* recall)
{
    // Nothing happens for a null recall, for one with Repub set, or when the meters are already
    // showing; in the last case the pages get no cancel signal either.
    if (recall == nullptr || recall->Repub || CurrentPage() == PAGE_AUDIO_METER)
        return;
    // Sent while the old page is still the current one; the switch follows only after the directly
    // connected slots have returned.
    emit sigForceCancelExit();
    sltSwitchPage(PAGE_AUDIO_METER);
}

void MainWindow::sltWebRecalledPreset(const PresetRecall_s* pRecall)
{
    RecallShowsMeters(pRecall);
}

void MainWindow::sltWebRecalledSource(const PresetRecall_s* pRecall)
{
    RecallShowsMeters(pRecall);
}

// The pair number is ignored, as the zoom itself is enough reason to hide. The menu is made
// current first, so the meters are no longer the selected page behind the hidden window.
void MainWindow::sltDolbyZoomedByPeerMeters(uint32_t)
{
    sltSwitchPage(PAGE_MENU);
    emit sigForceCancelExit();
    Minimise();
}

// The upgrade picture stays on the display after the program has ended.
void MainWindow::sltSwUpgradeCommandStop()
{
    Maximise();
    // Asks with the same name and number as the constructor did. Any answer other than
    // DISPLAY_RIGHT, including the one for a start without a display name, leads to the general
    // picture.
    const bool right = cSingletonGlobal::GetInstance(mDisplayName, kProgramNumber)->GetDisplay() ==
                       cSingletonGlobal::DISPLAY_RIGHT;
    const QString picture =
        FpImagePath(right ? "software_upgrade_right_meter.bmp" : "software_upgrade.bmp");
    // Set on the window system and not on this window, which goes away with the program.
    cWindowSystem::GetInstance()->SetBackground(QBrush(QPixmap(picture)));
    emit sigNote(QStringLiteral("Upgrade ") + picture);
    // Only asks the event loop to end, so this slot still returns normally to its caller.
    QCoreApplication::quit();
}

// Has an empty body, but AddPage and MainConnectSignals both name it as a receiver, so it cannot
// be removed without changing those connections. The same notification signal also reaches the
// meter page.
void MainWindow::sltSetShowNotification(Notification_s*) {}

void MainWindow::sltShowNotification() {}

} // namespace barview
