#pragma once
// The metadata visualiser's main window: four pages in a stack (0 main menu,
// 1 object visualiser, 2 live metadata, 3 notification), the peer publisher
// "MetaviewPub.ipc" and the subscribers, wired together. It shows itself
// when a peer's "Switch" names "Metaview" and steps aside when a switch
// clears that, when a page leaves for the main menu, when the application
// server recalls a preset or selects a source while it is in front, and when
// a software update starts (whose exit command also ends the event loop).
// GUI thread only.

#include <QMainWindow>

#include <memory>

class QStackedWidget;
class Logger;
class cMainMenuPage;
class cPageBase;
class cZevHeartbeater;
class cZmqQtPublisher;
class cZmqSubHwStatus;
class cZmqSubRotaryEnc;
class cZmqSubsNotification;
class cZmqSubsSystemUpdate;
class Notification;
struct Notification_s;
struct PresetRecall_s;

class cFpProbe;

namespace metaview {

class cPageDolbyMetaData;
class cPageDolbyVisualiser;
class cZmqSubDolby;
class cZmqSubDolbyED2PaData;
class cZmqSubDolbyMetaData;
class cZmqSubPeer;
class cZmqSubWebBaseDolby;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum Page { kMenuPage = 0, kVisualiserPage = 1, kMetadataPage = 2, kNotificationPage = 3 };

    // Builds the objects and the page stack and shows the metadata page.
    // `dual`: started with "Dual" (changes nothing else in this program).
    explicit MainWindow(bool dual = false, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Starts the subscribers, the heartbeat and the publisher, attaches the
    // logger to the log sink, sets the display background, connects.
    void Init();

    QStackedWidget* Stack() const { return mpStack; }
    int CurrentPage() const;
    bool IsDual() const { return mbDual; }
    bool SawCritical() const { return mbCriticalSeen; }
    cPageDolbyMetaData* MetadataPage() const { return mpMetadataPage; }
    cPageDolbyVisualiser* VisualiserPage() const { return mpVisualiserPage; }
    Notification* NotificationPage() const { return mpNotificationPage; }
    cMainMenuPage* MenuPage() const { return mpMenuPage; }
    cFpProbe* Probe() const { return mpProbe; }

signals:
    void sigForceCancelExit();

public slots:
    void sltSwitchPage(int page);
    void sltMainPage();
    void sltExitToPage(int page);
    void sltShowNotification();
    void sltSetShowNotification(Notification_s* pNotification);
    void sltShow(bool show);
    void sltWebRecalledPreset(const PresetRecall_s* pRecall);
    void sltSourceSelected(const PresetRecall_s* pRecall);
    void slotSwUpgradeMsg(const char* pMessage);
    void slotSwUpgradeCommandStop();
    void sltMinimizeApp();
    void sltMaximizeApp();
    void sltShowMeters();

private:
    void SetPageStack();
    void AddPage(const char* name, cPageBase* page, bool addButton);
    bool ConnectPage(cPageBase* page);
    void ConnectSignals();
    void ConnectProbe();
    bool IsInFront() const;
    void AttachLogger();

    bool mbDual = false;
    bool mbCriticalSeen = false;
    int miPageCounter = 0;
    int miPageBeforeNotification = 0;
    Logger* mpLogger = nullptr;

    // Qt children of the window.
    cZevHeartbeater* mpHeartbeat = nullptr;
    cZmqSubsNotification* mpNotifications = nullptr;
    cZmqSubWebBaseDolby* mpAppServer = nullptr;
    cZmqQtPublisher* mpPublisher = nullptr;
    cZmqSubPeer* mpPeers[4] = {};
    cZmqSubDolby* mpDolbyTcp = nullptr;
    cZmqSubHwStatus* mpHwStatus = nullptr;
    cZmqSubRotaryEnc* mpRotaryEncoders = nullptr;
    cZmqSubsSystemUpdate* mpSystemUpdate = nullptr;
    cZmqSubDolbyMetaData* mpMetadata = nullptr;
    cZmqSubDolbyED2PaData* mpPresentations = nullptr;
    cMainMenuPage* mpMenuPage = nullptr;
    Notification* mpNotificationPage = nullptr;
    cPageDolbyVisualiser* mpVisualiserPage = nullptr;
    cPageDolbyMetaData* mpMetadataPage = nullptr;
    QStackedWidget* mpStack = nullptr;
    cFpProbe* mpProbe = nullptr;
};

} // namespace metaview
