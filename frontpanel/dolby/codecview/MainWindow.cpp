/*
 * Builds the Dolby program's window and joins its message subscribers to its pages. The
 * constructor creates the pages and subscribers, Init gives the subscribers their addresses, hands
 * one shared publisher to the pages that send, and then calls ConnectSignals. From there on data
 * flows from a subscriber's signal straight into a slot of the meter page, the metadata page or
 * the window. Preset recalls and source selections can also send the screen back to the meter
 * displays, by way of a short visit to page 1.
 */
#include "MainWindow.h"

#include "DolbyGridPage.h"
#include "FpConnect.h"
#include "FpProbe.h"
#include "PageAudioMeters.h"
#include "PageDolbyMetaData.h"
#include "PageDolbyMeter.h"
#include "ZmqSubPeer.h"
#include "ZmqSubWebBaseDolby.h"

#include "FpConsole.h"
#include "JsonParseMeterData.h"
#include "JsonParseNotifMessages.h"
#include "Logger.h"
#include "MqNames.h"
#include "ZevHeartbeater.h"
#include "ZmqQtPublisher.h"
#include "ZmqSubHwStatus.h"
#include "ZmqSubRotaryEnc.h"
#include "ZmqSubsSystemUpdate.h"
#include "display/WindowSystem.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QBrush>
#include <QStackedWidget>

using namespace mqnames;

namespace {

constexpr const char* kProgramName = mqnames::kAppCodecview;
// These number the slots of mpPeers, so each must stay below kPeers (0..4). Init ties a slot to
// its address and ConnectSignals picks the signals by the same number, so both must change
// together.
constexpr int kPeerLeft = 0;
constexpr int kPeerRight = 1;
constexpr int kPeerZoom = 2;
constexpr int kPeerMenu = 3;
constexpr int kPeerMetaview = 4;

// The line number is a parameter so that __LINE__ is that of the caller and not of this helper.
void ConsoleLog(const char* what, unsigned line)
{
    Logger::Fprintf(stdout, "%s|%u| %s", "MainWindow.cpp", line, what);
}

// Only the first argument after the program name counts: "Dual" there gives a list of size 2 and
// true, while "Dual" as a second argument gives false. The size test comes first because at(1)
// needs two entries.
bool StartedDual()
{
    const QStringList arguments = QApplication::arguments();
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("Dual");
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : cDolbyWindowBase(kProgramName, {kPageDolbyMeter, kPageNotification}, StartedDual(), parent)
{
    mpRotaryEnc = new cZmqSubRotaryEnc(this);
    mpWebBase = new cZmqSubWebBaseDolby(this);
    auto* menu = new cMainMenuPage(this);
    mpAudioMeters = new cPageAudioMeters(this);
    mpAudioMeters->hide();
    mpDolbyMeter = new cPageDolbyMeter(this);
    auto* notification = new Notification(this);
    mpMetaData = new cPageDolbyMetaData(this);
    mpGrid = new cDolbyGrid(this);
    mpSystemUpdate = new cZmqSubsSystemUpdate(this);
    mpPublisher = new cZmqQtPublisher(this);
    // Taken by reference to the pointer, so the assignment fills the array itself; a plain copy
    // would leave the slots null for Init.
    for (cZmqSubPeer*& peer : mpPeers)
        peer = new cZmqSubPeer(this);
    mpMeterData = new cJsonParseMeterData(this);
    mpHwStatus = new cZmqSubHwStatus(this);

    // The four entries stand in the order of the Page enum, 1 to 4, between the menu (0) and the
    // notification (5). Page changes and the tests on CurrentPage() go by these numbers, so a new
    // or moved entry needs the enum changed as well.
    BuildPageStack(menu, notification,
                   {{"Audio Meters", mpAudioMeters, true},
                    {"Dolby Meters", mpDolbyMeter, true},
                    {"Dolby Metadata", mpMetaData, true},
                    {"Dolby Grid", mpGrid, true}});
    mpProbe = new cFpProbe(this);
    mpProbe->Watch(this, Pages());
    Pages()->setCurrentIndex(kPageDolbyMeter);
}

MainWindow::~MainWindow() = default;

void MainWindow::Init()
{
    ConsoleLog("Initialising Dolby App.", __LINE__);
    mpRotaryEnc->SetupAndRun(kHwmStatesIpc);
    mpHeartbeat->Init(kProgramName);
    ConsoleLog("Setting Up Meter Data.", __LINE__);
    mpWebBase->SetupAndRun(kAppServer);
    mpMeterData->SetupAndRun(kHwmMeterDataPub);

    mpPeers[kPeerLeft]->SetupAndRunIPC(kBarviewLeftPub);
    mpPeers[kPeerRight]->SetupAndRunIPC(kBarviewRightPub);
    mpPeers[kPeerZoom]->SetupAndRunTCP(kDolbyZoomAddress);
    mpPeers[kPeerMenu]->SetupAndRunIPC(kTouchdeckPub);
    mpPeers[kPeerMetaview]->SetupAndRunIPC(kMetaviewPub);

    mpPublisher->InitSocket(kCodecviewPub);
    mpHwStatus->SetupAndRun(kHwmStatesIpc);
    mpSystemUpdate->SetupAndRun(kHbMonPub);

    mpMetaData->InitPeerPublisher(mpPublisher);
    mpDolbyMeter->InitMutePublisher(mpPublisher);
    mpDolbyMeter->InitPeerPublisher(mpPublisher);
    mpDolbyMeter->InitDolbyControlPublisher(mpPublisher);
    // From here on showing page 1 sends the switch to Barview; without a publisher its showEvent
    // stops early.
    mpAudioMeters->InitPublisher(mpPublisher);

    ConsoleLog("Setting Up Logger Instance.", __LINE__);
    mpLogger = Logger::GetInstance();
    if (mpLogger != nullptr) {
        mpLogger->SetLogLevel(static_cast<MsgLevel_e>(10));
        mpLogger->SetModuleName(kProgramName);
        // A failed attachment is only reported; the console is attached all the same and the
        // program goes on.
        if (!mpLogger->AttachMqOverIpc())
            FpZevError("Could not attach the Logger to the log sink.\n");
        mpLogger->AttachConsole();
    } else {
        qDebug("Error : Could not get the Logger Instance.");
    }

    cWindowSystem::GetInstance()->SetBackground(QBrush(cSysColor::GetColor(QStringLiteral("Black"))));
    // Comes after the logger block, because a failed connection is reported through mpLogger and
    // goes unreported while that is null.
    ConnectSignals();
    // This only stores the flag. The page reads it in its showEvent, so it takes effect the next
    // time the page is shown.
    mpMetaData->SetDualMode(IsDualMode());
}

// A single flag goes through all the calls and is tested once at the end, so the message says that
// something failed but not which connection. Where one signal has two receivers, Qt runs direct
// slots in the order they were connected, which makes the order of these lines part of the
// behaviour.
void MainWindow::ConnectSignals()
{
    cZmqSubPeer* left = mpPeers[kPeerLeft];
    cZmqSubPeer* right = mpPeers[kPeerRight];
    cZmqSubPeer* zoom = mpPeers[kPeerZoom];
    cZmqSubPeer* menu = mpPeers[kPeerMenu];
    cZmqSubPeer* metaview = mpPeers[kPeerMetaview];
    cPageDolbyMeter* meter = mpDolbyMeter;
    cPageDolbyMetaData* meta = mpMetaData;

    // Signals carrying records pass pointers valid only during the emission:
    // every connection is direct.
    bool ok = true;
    FpConnectDirect(ok, MenuPage(), &cMainMenuPage::sigSwitchScreen, this, &MainWindow::sltSwitchPage);
    FpConnectDirect(ok, mpAudioMeters, &cPageAudioMeters::sigMinimizeApp, this, &MainWindow::sltShowMeters);
    FpConnectDirect(ok, left, &cZmqSubPeer::sigShowApp, this, &MainWindow::sltShow);
    FpConnectDirect(ok, right, &cZmqSubPeer::sigShowApp, this, &MainWindow::sltShow);
    FpConnectDirect(ok, zoom, &cZmqSubPeer::sigSendDolbyZoomPair, meter, &cPageDolbyMeter::sltDolbyZoomPair);
    FpConnectDirect(ok, zoom, &cZmqSubPeer::sigSendDolbyZoomPair, meta, &cPageDolbyMetaData::sltDolbyZoomPair);
    FpConnectDirect(ok, menu, &cZmqSubPeer::sigShowApp, this, &MainWindow::sltShow);
    FpConnectDirect(ok, menu, &cZmqSubPeer::sigDolbyExit, meter, &cPageDolbyMeter::sltExitFromDolby);
    FpConnectDirect(ok, metaview, &cZmqSubPeer::sigDolbyStreamType, meter, &cPageDolbyMeter::sltSetDolbyStreamType);
    FpConnectDirect(ok, metaview, &cZmqSubPeer::sigKespDolbyStatus, meter, &cPageDolbyMeter::sltSetDecoderData);
    FpConnectDirect(ok, metaview, &cZmqSubPeer::sigDolbyExit, meter, &cPageDolbyMeter::sltExitFromDolby);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigRightBottomRotEncEvt, meta,
                    &cPageDolbyMetaData::sltRightBottomRotEncEvt);
    FpConnectDirect(ok, mpMeterData, &cJsonParseMeterData::sigNewMeterData, meter, &cPageDolbyMeter::sltPullMeterData);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigRightBottomRotEncEvt, meter,
                    &cPageDolbyMeter::sltRightBottomRotEncEvt);
    // For the left knob the meter page is connected first, so it has handled the event before the
    // metadata page, which may answer a short press with sigChangedPresentationProgram, a call
    // back into the meter page.
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigLeftBottomRotEncEvt, meter,
                    &cPageDolbyMeter::sltLeftBottomRotEncEvt);
    FpConnectDirect(ok, mpRotaryEnc, &cZmqSubRotaryEnc::sigLeftBottomRotEncEvt, meta,
                    &cPageDolbyMetaData::sltLeftBottomRotEncEvt);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, meter,
                    &cPageDolbyMeter::sltSetDolbyDecoderMode);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, meta,
                    &cPageDolbyMetaData::sltSetDolbyDecoderMode);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigVolume, meter, &cPageDolbyMeter::sltSetVolume);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigBalance, meter, &cPageDolbyMeter::sltSetBalance);
    FpConnectDirect(ok, mpHwStatus, &cZmqSubHwStatus::sigBalanceValue, meter, &cPageDolbyMeter::sltSetBalanceValueOnly);
    // The window comes before the meter page here, so any return to the meter displays has been
    // started by the time the meter page handles the recall. The source selection below keeps the
    // same order.
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigWebRecalledPreset, this, &MainWindow::sltWebRecalledPreset);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigWebRecalledPreset, meter,
                    &cPageDolbyMeter::sltPresetRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigSourceSelected, this, &MainWindow::sltSourceSelected);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigSourceSelected, meter, &cPageDolbyMeter::sltSourceRecalled);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigMeterScaleInfo, meter, &cPageDolbyMeter::sltSetMeterScale);
    FpConnectDirect(ok, mpWebBase, &cZmqSubWebBaseDolby::sigPresetIsDolby, meter, &cPageDolbyMeter::sltPresetIsDolby);
    FpConnectDirect(ok, meta, &cPageDolbyMetaData::sigChangedPresentationProgram, meter,
                    &cPageDolbyMeter::sltSetCurrentCodecPrgPres);
    FpConnectDirect(ok, meter, &cPageDolbyMeter::sigExitingDolby, meta, &cPageDolbyMetaData::sltExitingDolby);
    FpConnectDirect(ok, mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUMessages, this, &MainWindow::slotSwUpgradeMsg);
    FpConnectDirect(ok, mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUExitApp, this,
                    &MainWindow::slotSwUpgradeCommandStop);
    if (!ok && mpLogger != nullptr)
        mpLogger->Error("%s|%u|Could not connect sig/slot in MainConnectSignals().\\n", "MainWindow.cpp",
                        unsigned(__LINE__));
}

void MainWindow::Minimised()
{
    mpProbe->Note("minimise");
}

void MainWindow::Raised()
{
    mpProbe->Note("raise");
}

// Page 1 hands the screen back to the meter displays, then page 2 is ready
// for the next time.
void MainWindow::BackToMeters()
{
    // Page 1 does its work in showEvent, which runs when the stack brings it up in a visible
    // window. Selecting a page that is already current does nothing, so callers return early when
    // page 1 is current.
    emit sigForceCancelExit();
    Pages()->setCurrentIndex(kPageAudioMeters);
    Pages()->setCurrentIndex(kPageDolbyMeter);
}

// Leaves the Dolby pages only for a recall that is no republication and does not ask for the Dolby
// meter screen. With both flags false and page 3 in front, the stack goes to page 1 and then to 2;
// with either flag set it stays on 3.
void MainWindow::sltWebRecalledPreset(const PresetRecall_s* recall)
{
    if (recall == nullptr || !IsInFront() || recall->ApplyDolbyMeterScreen || recall->Repub ||
        CurrentPage() == kPageAudioMeters)
        return;
    BackToMeters();
}

// Unlike a preset recall, a source selection does not look at ApplyDolbyMeterScreen: it leaves the
// Dolby pages even when that flag is set.
void MainWindow::sltSourceSelected(const PresetRecall_s* recall)
{
    if (recall == nullptr || !IsInFront() || recall->Repub || CurrentPage() == kPageAudioMeters)
        return;
    BackToMeters();
}
