/*
 * Builds the front panel window and routes incoming messages to its pages. The constructor creates
 * the subscribers, the publisher, the pages and the probe; Init then starts the sockets, attaches
 * the logger and makes the connections, so it has to follow construction. From there data travels
 * by signal: the metadata subscriber feeds the metadata page, while the presentation, peer and
 * application server subscribers feed the visualiser page. The window itself handles switching,
 * notifications, software updates and the preset or source changes that send it to the back. The
 * probe listens to many of the same signals, connected last.
 */
#include "MainWindow.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "FpProbe.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseWebRecall.h"
#include "Logger.h"
#include "MqNames.h"
#include "PageDolbyMetaData.h"
#include "PageDolbyVisualiser.h"
#include "ZevHeartbeater.h"
#include "ZmqQtPublisher.h"
#include "ZmqSubDolby.h"
#include "ZmqSubDolbyED2PaData.h"
#include "ZmqSubDolbyMetaData.h"
#include "ZmqSubHwStatus.h"
#include "ZmqSubPeer.h"
#include "ZmqSubRotaryEnc.h"
#include "ZmqSubWebBaseDolby.h"
#include "ZmqSubsNotification.h"
#include "ZmqSubsSystemUpdate.h"
#include "display/WindowSystem.h"
#include "pages/Notification.h"
#include "pages/PageMainMenu.h"
#include "style/SystemColor.h"

#include <QApplication>
#include <QDebug>
#include <QStackedWidget>

#include <cstdio>

namespace metaview {

namespace {

using namespace mqnames;

constexpr const char* kProgramName = kAppMetaview;

void Announce(const char* line)
{
    std::printf("%s\n", line);
    // Flushed at once, since output to a pipe or file is otherwise held in a buffer and would show
    // up late.
    std::fflush(stdout);
}

} // namespace

// The objects are created with this window as parent, so Qt deletes them with it and the raw
// pointers need no delete.
MainWindow::MainWindow(bool dual, QWidget* parent)
    : cDolbyWindowBase(kProgramName, {kMetadataPage, kNotificationPage}, dual, parent)
{
    setFixedSize(320, 240);
    mpNotifications = new cZmqSubsNotification(this);
    mpAppServer = new cZmqSubWebBaseDolby(this);
    mpPublisher = new cZmqQtPublisher(this);
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    // With a plain copy the entries would stay null and Init would call through them.
    for (cZmqSubPeer*& peer : mpPeers)
        peer = new cZmqSubPeer(this);
    mpDolbyTcp = new cZmqSubDolby(this);
    mpHwStatus = new cZmqSubHwStatus(this);
    mpRotaryEncoders = new cZmqSubRotaryEnc(this);
    mpSystemUpdate = new cZmqSubsSystemUpdate(this);
    mpMetadata = new cZmqSubDolbyMetaData(this);
    mpPresentations = new cZmqSubDolbyED2PaData(this);
    auto* menu = new cMainMenuPage(this);
    auto* notification = new Notification(this);
    mpVisualiserPage = new cPageDolbyVisualiser(this);
    mpMetadataPage = new cPageDolbyMetaData(this);
    // The two entries stand in the order of the Page enum, visualiser (1) before metadata (2),
    // because indices from that enum select pages in the stack.
    BuildPageStack(menu, notification,
                   {{"Dolby Visualiser", mpVisualiserPage, true}, {"Dolby Metadata", mpMetadataPage, true}});
    // Created after the page stack, since Watch is handed the stack that Pages() returns.
    mpProbe = new cFpProbe(this);
    Pages()->setCurrentIndex(kMetadataPage);
    mpProbe->Watch(this, Pages());
}

MainWindow::~MainWindow() = default;

// The order matters in two places: the publisher's socket is set up before the metadata page
// receives it, and the logger is attached before ConnectSignals, which reports failures through
// it.
void MainWindow::Init()
{
    Announce("Initialising Dolby MetaData App.");
    mpRotaryEncoders->SetupAndRun(kHwmStatesIpc);
    Announce("Setting Up Heart Beater for Dolby MetaData App.");
    mpHeartbeat->Init(kProgramName);
    mpAppServer->SetupAndRun(kAppServer);
    // The index fixes a peer's role: 2 is the codec view, 0 and 1 the left and right bar views.
    // ConnectSignals relies on this when it takes the grid and view signals from peer 2 alone.
    mpPeers[2]->SetupAndRunIPC(kCodecviewPub);
    mpSystemUpdate->SetupAndRun(kHbMonPub);
    Announce("Setting Up Meter Data for Dolby MetaData App.");
    mpMetadata->SetupAndRunIPC(kDlbMetadataPub);
    mpPeers[0]->SetupAndRunIPC(kBarviewLeftPub);
    mpPeers[1]->SetupAndRunIPC(kBarviewRightPub);
    mpPublisher->InitSocket(kMetaviewPub);
    mpMetadataPage->InitPeerPublisher(mpPublisher);
    // Operator notifications reach this window too, and the visualiser is
    // fed by the decoder's presentation data on the unit's own host.
    mpNotifications->SetupAndRun(kNotificationPub);
    mpPresentations->SetupAndRun(kLocalHostAddress);
    Announce("Setting Up Logger Instance for Dolby MetaData App.");
    AttachLogger();
    cWindowSystem::GetInstance()->SetBackground(cSysColor::GetColor(QStringLiteral("Black")));
    ConnectSignals();
}

void MainWindow::AttachLogger()
{
    mpLogger = Logger::GetInstance();
    // Without a logger the window carries on; mpLogger stays null, which is why ConnectSignals
    // tests it before use.
    if (mpLogger == nullptr) {
        qDebug() << "Error : Could not get the Logger Instance.";
        return;
    }
    mpLogger->SetLogLevel(MsgLevel_Debug);
    mpLogger->SetModuleName(kProgramName);
    // A failed attach is only printed. The logger is kept and still handed to the metadata
    // subscriber below.
    if (!mpLogger->AttachMqOverIpc())
        std::printf("Logger of %s is not attached to the log sink.\n", kProgramName);
    // A static member, so this one assignment serves every instance of the subscriber.
    cZmqSubDolbyMetaData::mpLogger = mpLogger;
}

void MainWindow::ConnectSignals()
{
    // Passed to every FpConnect call and looked at once at the end, so one failure does not stop
    // the remaining connections from being made.
    bool ok = true;
    FpConnect(ok, MenuPage(), &cMainMenuPage::sigSwitchScreen, this, &MainWindow::sltSwitchPage);
    FpConnect(ok, mpPeers[2], &cZmqSubPeer::sigResetDolbyGrid, mpVisualiserPage,
              &cPageDolbyVisualiser::sltResetDolbyGrid);
    for (int i = 0; i < 3; ++i)
        FpConnect(ok, mpPeers[i], &cZmqSubPeer::sigShowApp, this, &MainWindow::sltShow);
    FpConnect(ok, mpPeers[2], &cZmqSubPeer::sigSetVisualiserView, mpVisualiserPage,
              &cPageDolbyVisualiser::sltSetVisualiserView);
    FpConnect(ok, mpAppServer, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, mpVisualiserPage,
              &cPageDolbyVisualiser::sltSetDolbyDecoderMode);
    // This signal has two receivers. Qt calls directly connected slots in connection order, so the
    // window decides about stepping aside before the page clears its list.
    FpConnect(ok, mpAppServer, &cZmqSubWebBaseDolby::sigWebRecalledPreset, this, &MainWindow::sltWebRecalledPreset);
    FpConnect(ok, mpAppServer, &cZmqSubWebBaseDolby::sigWebRecalledPreset, mpMetadataPage,
              &cPageDolbyMetaData::sltWebRecalledPreset);
    FpConnect(ok, mpAppServer, &cZmqSubWebBaseDolby::sigSourceSelected, this, &MainWindow::sltSourceSelected);
    // A source change reuses the page's recall slot, which ignores its argument and just clears
    // the list.
    FpConnect(ok, mpAppServer, &cZmqSubWebBaseDolby::sigSourceSelected, mpMetadataPage,
              &cPageDolbyMetaData::sltWebRecalledPreset);
    FpConnect(ok, mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUMessages, this, &MainWindow::slotSwUpgradeMsg);
    FpConnect(ok, mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUExitApp, this, &MainWindow::slotSwUpgradeCommandStop);
    FpConnect(ok, mpMetadata, &cZmqSubDolbyMetaData::sigNewDolbyMetaData, mpMetadataPage,
              &cPageDolbyMetaData::sltSetDolbyMetaData);
    FpConnect(ok, mpMetadata, &cZmqSubDolbyMetaData::sigDolbyStreamType, mpMetadataPage,
              &cPageDolbyMetaData::sltSetDolbyStreamType);
    FpConnect(ok, mpMetadata, &cZmqSubDolbyMetaData::sigDolbyDDEPrograms, mpMetadataPage,
              &cPageDolbyMetaData::sltDolbyDDEPrograms);
    FpConnect(ok, mpMetadata, &cZmqSubDolbyMetaData::sigKespDolbyStatus, mpMetadataPage,
              &cPageDolbyMetaData::sltKespSDobytatus);
    FpConnect(ok, mpRotaryEncoders, &cZmqSubRotaryEnc::sigDolbyVideoLines, mpMetadataPage,
              &cPageDolbyMetaData::sltDolbyVideoLines);
    FpConnect(ok, mpNotifications, &cZmqSubsNotification::sigNotificationMsg, this,
              &MainWindow::sltSetShowNotification);
    FpConnect(ok, mpPresentations, &cZmqSubDolbyED2PaData::sigDolbyED2PaData, mpVisualiserPage,
              &cPageDolbyVisualiser::sltSetDolbyED2Data);
    if (!ok && mpLogger != nullptr)
        mpLogger->Error("%s|%u|Could not connect sig/slot in MainConnectSignals().", __FILE_NAME__,
                        static_cast<unsigned>(__LINE__));
    ConnectProbe();
}

// After the pages' connections, so each grab shows what the pages made of
// the event.
void MainWindow::ConnectProbe()
{
    // With the probe off nothing is connected, so the signals cost nothing extra.
    if (!mpProbe->IsOn())
        return;
    // The lambdas capture this local pointer by value. The probe is also the context object of
    // each connection, so Qt drops the connection when the probe is destroyed and no lambda runs
    // on a dead pointer.
    cFpProbe* probe = mpProbe;
    connect(mpMetadata, &cZmqSubDolbyMetaData::sigKespDolbyStatus, probe, [probe] { probe->Note("metadata"); });
    connect(mpPresentations, &cZmqSubDolbyED2PaData::sigDolbyED2PaData, probe,
            [probe] { probe->Note("presentation"); });
    connect(mpAppServer, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, probe,
            [probe] { probe->Note("settings"); });
    connect(mpPeers[2], &cZmqSubPeer::sigSetVisualiserView, probe, [probe] { probe->Note("view"); });
    connect(mpPeers[2], &cZmqSubPeer::sigResetDolbyGrid, probe, [probe] { probe->Note("grid"); });
    connect(mpRotaryEncoders, &cZmqSubRotaryEnc::sigDolbyVideoLines, probe,
            [probe] { probe->Note("videolines"); });
    for (int i = 0; i < 3; ++i)
        connect(mpPeers[i], &cZmqSubPeer::sigShowApp, probe, [probe] { probe->Note("switch"); });
    connect(mpAppServer, &cZmqSubWebBaseDolby::sigWebRecalledPreset, probe, [probe] { probe->Note("recall"); });
    // Noted as "recall" too, so the probe's notes do not tell a source change from a preset
    // recall.
    connect(mpAppServer, &cZmqSubWebBaseDolby::sigSourceSelected, probe, [probe] { probe->Note("recall"); });
    connect(mpNotifications, &cZmqSubsNotification::sigNotificationMsg, probe,
            [probe] { probe->Note("notification"); });
    connect(mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUMessages, probe, [probe] { probe->Note("update"); });
}

void MainWindow::sltWebRecalledPreset(const PresetRecall_s* pRecall)
{
    // Steps aside only if the window is in front and the preset does not ask for the Dolby meter
    // screen. A null record changes nothing, and the null test must stay first because the flag is
    // read through the pointer.
    if (pRecall != nullptr && IsInFront() && !pRecall->ApplyDolbyMeterScreen)
        sltMinimizeApp();
}

void MainWindow::sltSourceSelected(const PresetRecall_s*)
{
    // Any source selection sends a window in front to the back. The record is never read, so a
    // null one is fine here.
    if (IsInFront())
        sltMinimizeApp();
}

void MainWindow::Minimised()
{
    // Uses mpProbe without a test, so it relies on the constructor having finished; the same holds
    // for Raised.
    mpProbe->Note("minimise");
}

void MainWindow::Raised()
{
    mpProbe->Note("raise");
}

} // namespace metaview
