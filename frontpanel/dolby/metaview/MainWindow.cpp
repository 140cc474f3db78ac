#include "MainWindow.h"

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
#include <QPalette>
#include <QStackedWidget>

#include <cstdio>

namespace metaview {

namespace {

using namespace mqnames;

constexpr const char* kProgramName = "Metaview";
constexpr int kLevelWarn = 30;
constexpr int kLevelError = 40;
constexpr int kLevelCritical = 50;

void Announce(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

MainWindow::MainWindow(bool dual, QWidget* parent) : QMainWindow(parent), mbDual(dual)
{
    setObjectName(QString::fromLatin1(kProgramName));
    setGeometry(0, 0, 320, 240);
    setFixedSize(320, 240);
    QPalette black = palette();
    black.setColor(QPalette::All, QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    mpHeartbeat = new cZevHeartbeater(this);
    mpNotifications = new cZmqSubsNotification(this);
    mpAppServer = new cZmqSubWebBaseDolby(this);
    mpPublisher = new cZmqQtPublisher(this);
    for (cZmqSubPeer*& peer : mpPeers)
        peer = new cZmqSubPeer(this);
    mpDolbyTcp = new cZmqSubDolby(this);
    mpHwStatus = new cZmqSubHwStatus(this);
    mpRotaryEncoders = new cZmqSubRotaryEnc(this);
    mpSystemUpdate = new cZmqSubsSystemUpdate(this);
    mpMetadata = new cZmqSubDolbyMetaData(this);
    mpPresentations = new cZmqSubDolbyED2PaData(this);
    mpMenuPage = new cMainMenuPage(this);
    mpNotificationPage = new Notification(this);
    mpVisualiserPage = new cPageDolbyVisualiser(this);
    mpMetadataPage = new cPageDolbyMetaData(this);
    SetPageStack();
    mpProbe = new cFpProbe(this);
    mpStack->setCurrentIndex(kMetadataPage);
    mpProbe->Watch(this, mpStack);
}

MainWindow::~MainWindow()
{
    delete mpHeartbeat;
    mpHeartbeat = nullptr;
    if (mpLogger != nullptr)
        mpLogger->DetachMq();
}

void MainWindow::SetPageStack()
{
    mpStack = new QStackedWidget(this);
    mpStack->setGeometry(rect());
    setCentralWidget(mpStack);
    miPageCounter = 0;
    mpStack->addWidget(mpMenuPage);
    ++miPageCounter;
    AddPage("Dolby Visualiser", mpVisualiserPage, true);
    AddPage("Dolby Metadata", mpMetadataPage, true);
    AddPage("Notification", mpNotificationPage, false);
    mpStack->setCurrentIndex(kMenuPage);
}

bool MainWindow::ConnectPage(cPageBase* page)
{
    bool ok = static_cast<bool>(connect(page, &cPageBase::sigExitToMainMenu, this, &MainWindow::sltMainPage));
    ok = connect(page, &cPageBase::sigExitToPage, this, &MainWindow::sltExitToPage) && ok;
    ok = connect(this, &MainWindow::sigForceCancelExit, page, &cPageBase::sltForceCancelExit) && ok;
    ok = connect(page, &cPageBase::sigShowNotification, this, &MainWindow::sltShowNotification) && ok;
    return ok;
}

void MainWindow::AddPage(const char* name, cPageBase* page, bool addButton)
{
    mpStack->addWidget(page);
    if (addButton)
        mpMenuPage->AddButton(name, static_cast<uint8_t>(miPageCounter), nullptr);
    ++miPageCounter;
    if (!ConnectPage(page))
        FpZevError("Sig/Slot connect failure in AddPage().");
}

void MainWindow::Init()
{
    Announce("Initialising Dolby MetaData App.");
    mpRotaryEncoders->SetupAndRun(kHwmStatesIpc);
    Announce("Setting Up Heart Beater for Dolby MetaData App.");
    mpHeartbeat->Init(kProgramName);
    mpAppServer->SetupAndRun(kAppServer);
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
    if (mpLogger == nullptr) {
        qDebug() << "Error : Could not get the Logger Instance.";
        return;
    }
    mpLogger->SetLogLevel(MsgLevel_Debug);
    mpLogger->SetModuleName(kProgramName);
    if (!mpLogger->AttachMqOverIpc())
        std::printf("Logger of %s is not attached to the log sink.\n", kProgramName);
    cZmqSubDolbyMetaData::mpLogger = mpLogger;
}

void MainWindow::ConnectSignals()
{
    bool ok = static_cast<bool>(
        connect(mpMenuPage, &cMainMenuPage::sigSwitchScreen, this, &MainWindow::sltSwitchPage));
    ok = connect(mpPeers[2], &cZmqSubPeer::sigResetDolbyGrid, mpVisualiserPage,
                 &cPageDolbyVisualiser::sltResetDolbyGrid) && ok;
    for (int i = 0; i < 3; ++i)
        ok = connect(mpPeers[i], &cZmqSubPeer::sigShowApp, this, &MainWindow::sltShow) && ok;
    ok = connect(mpPeers[2], &cZmqSubPeer::sigSetVisualiserView, mpVisualiserPage,
                 &cPageDolbyVisualiser::sltSetVisualiserView) && ok;
    ok = connect(mpAppServer, &cZmqSubWebBaseDolby::sigDolbyDecoderSettings, mpVisualiserPage,
                 &cPageDolbyVisualiser::sltSetDolbyDecoderMode) && ok;
    ok = connect(mpAppServer, &cZmqSubWebBaseDolby::sigWebRecalledPreset, this, &MainWindow::sltWebRecalledPreset) &&
         ok;
    ok = connect(mpAppServer, &cZmqSubWebBaseDolby::sigWebRecalledPreset, mpMetadataPage,
                 &cPageDolbyMetaData::sltWebRecalledPreset) && ok;
    ok = connect(mpAppServer, &cZmqSubWebBaseDolby::sigSourceSelected, this, &MainWindow::sltSourceSelected) && ok;
    ok = connect(mpAppServer, &cZmqSubWebBaseDolby::sigSourceSelected, mpMetadataPage,
                 &cPageDolbyMetaData::sltWebRecalledPreset) && ok;
    ok = connect(mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUMessages, this, &MainWindow::slotSwUpgradeMsg) && ok;
    ok = connect(mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUExitApp, this, &MainWindow::slotSwUpgradeCommandStop) &&
         ok;
    ok = connect(mpMetadata, &cZmqSubDolbyMetaData::sigNewDolbyMetaData, mpMetadataPage,
                 &cPageDolbyMetaData::sltSetDolbyMetaData) && ok;
    ok = connect(mpMetadata, &cZmqSubDolbyMetaData::sigDolbyStreamType, mpMetadataPage,
                 &cPageDolbyMetaData::sltSetDolbyStreamType) && ok;
    ok = connect(mpMetadata, &cZmqSubDolbyMetaData::sigDolbyDDEPrograms, mpMetadataPage,
                 &cPageDolbyMetaData::sltDolbyDDEPrograms) && ok;
    ok = connect(mpMetadata, &cZmqSubDolbyMetaData::sigKespDolbyStatus, mpMetadataPage,
                 &cPageDolbyMetaData::sltKespSDobytatus) && ok;
    ok = connect(mpRotaryEncoders, &cZmqSubRotaryEnc::sigDolbyVideoLines, mpMetadataPage,
                 &cPageDolbyMetaData::sltDolbyVideoLines) && ok;
    ok = connect(mpNotifications, &cZmqSubsNotification::sigNotificationMsg, this,
                 &MainWindow::sltSetShowNotification) && ok;
    ok = connect(mpPresentations, &cZmqSubDolbyED2PaData::sigDolbyED2PaData, mpVisualiserPage,
                 &cPageDolbyVisualiser::sltSetDolbyED2Data) && ok;
    if (!ok && mpLogger != nullptr)
        mpLogger->Error("%s|%u|Could not connect sig/slot in MainConnectSignals().", __FILE_NAME__,
                        static_cast<unsigned>(__LINE__));
    ConnectProbe();
}

// After the pages' connections, so each grab shows what the pages made of
// the event.
void MainWindow::ConnectProbe()
{
    if (!mpProbe->IsOn())
        return;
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
    connect(mpAppServer, &cZmqSubWebBaseDolby::sigSourceSelected, probe, [probe] { probe->Note("recall"); });
    connect(mpNotifications, &cZmqSubsNotification::sigNotificationMsg, probe,
            [probe] { probe->Note("notification"); });
    connect(mpSystemUpdate, &cZmqSubsSystemUpdate::sigSUMessages, probe, [probe] { probe->Note("update"); });
}

int MainWindow::CurrentPage() const
{
    return mpStack->currentIndex();
}

bool MainWindow::IsInFront() const
{
    return cWindowSystem::GetInstance()->IsInFront(this);
}

void MainWindow::sltSwitchPage(int page)
{
    mpStack->setCurrentIndex(page);
}

void MainWindow::sltMainPage()
{
    sltMinimizeApp();
    mpStack->setCurrentIndex(kMetadataPage);
}

void MainWindow::sltExitToPage(int page)
{
    if (page < kMenuPage || page > kNotificationPage) {
        FpZevError("sltExitToPage got an invalid page index: %d", page);
        page = kMenuPage;
    }
    mpStack->setCurrentIndex(page);
}

void MainWindow::sltShowNotification()
{
    mpNotificationPage->SetPreviousPage(mpStack->currentIndex());
    mpStack->setCurrentIndex(kNotificationPage);
}

void MainWindow::sltSetShowNotification(Notification_s* pNotification)
{
    if (pNotification == nullptr || !IsInFront())
        return;
    if (mpStack->currentIndex() != kNotificationPage)
        miPageBeforeNotification = mpStack->currentIndex();
    mpNotificationPage->SetNotification(pNotification->Level, pNotification->Title, pNotification->Msg,
                                        miPageBeforeNotification);
    const int level = pNotification->Level;
    if (level == kLevelWarn || level == kLevelError || level == kLevelCritical)
        mpStack->setCurrentIndex(kNotificationPage);
    if (level == kLevelCritical)
        mbCriticalSeen = true;
}

void MainWindow::sltShow(bool show)
{
    if (show)
        sltMaximizeApp();
    else
        sltMinimizeApp();
}

void MainWindow::sltWebRecalledPreset(const PresetRecall_s* pRecall)
{
    if (pRecall != nullptr && IsInFront() && !pRecall->ApplyDolbyMeterScreen)
        sltMinimizeApp();
}

void MainWindow::sltSourceSelected(const PresetRecall_s*)
{
    if (IsInFront())
        sltMinimizeApp();
}

void MainWindow::slotSwUpgradeMsg(const char*)
{
    sltMinimizeApp();
}

void MainWindow::slotSwUpgradeCommandStop()
{
    sltMinimizeApp();
    QApplication::quit();
}

void MainWindow::sltMinimizeApp()
{
    cWindowSystem::GetInstance()->Minimise(this);
    mpProbe->Note("minimise");
}

void MainWindow::sltMaximizeApp()
{
    cWindowSystem::GetInstance()->BringToFront(this);
    mpProbe->Note("raise");
}

void MainWindow::sltShowMeters()
{
    if (!mbDual)
        sltMinimizeApp();
}

} // namespace metaview
