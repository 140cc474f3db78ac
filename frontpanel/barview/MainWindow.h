#pragma once
// The window of one meter display: it owns every page, subscriber and
// publisher of the instance, chooses the instance's endpoints and heartbeat
// key by the display it serves (first argument "LeftMeterDisplay" or
// "RightMeterDisplay", any case), wires the subscribers to the pages, and
// shows or hides itself when the other front-panel programs hand the screen
// over. Pages: 0 menu, 1 "Audio Meter", 2 "Notification", 3 "Video Input".
// Everything runs in the GUI thread.

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>

class Logger;
class QStackedWidget;
class Notification;
class cJsonParseMeterData;
class cJsonParsePeerBase;
class cJsonParsePeerMetersBase;
class cMainMenuPage;
class cPageBase;
class cFpProbe;
class cZevHeartbeater;
class cZmqQtPublisher;
class cZmqSubDolbyStatus;
class cZmqSubHwStatus;
class cZmqSubLoudnessData;
class cZmqSubRackd;
class cZmqSubRotaryEnc;
class cZmqSubWebBase;
class cZmqSubsHbMon;
class cZmqSubsNotification;
struct Notification_s;
struct PresetRecall_s;

namespace barview {

class cPageAudioMeter;
class cPageVideoScreen;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum Page_e : int { PAGE_MENU = 0, PAGE_AUDIO_METER = 1, PAGE_NOTIFICATION = 2, PAGE_VIDEO = 3 };

    // The display name of the arguments (program name first): the literal
    // "LeftMeterDisplay" or "RightMeterDisplay" when the first argument is
    // one of them in any case, else empty.
    static QString DisplayNameOf(const QStringList& args);
    // The other display's endpoint for a display name ("" for none).
    static QString PeerEndpointOf(const QString& displayName);

    // Builds the pages, subscribers and publisher for the display named by
    // the application's arguments and shows page 1.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Starts the listeners, takes the logger, binds the publisher, starts
    // the heartbeat, sets the black background and wires everything.
    void Init();
    // The opt-in test probe (cFpProbe).
    cFpProbe* Probe() const { return mpProbe; }
    // The wiring; true when every connection was made.
    [[nodiscard]] bool MainConnectSignals();

    const QString& DisplayName() const { return mDisplayName; }
    const QString& PeerEndpoint() const { return mPeerEndpoint; }
    // What Init binds, beats with and listens to.
    const char* OwnEndpoint() const;
    const char* HeartbeatKey() const;
    const char* ListenEndpoint() const;
    int CurrentPage() const;
    QStackedWidget* PageStack() const { return mpPageStack; }
    cPageAudioMeter* AudioMeterPage() const { return mpAudioMeter; }
    cPageVideoScreen* VideoPage() const { return mpVideo; }
    cMainMenuPage* MenuPage() const { return mpMenu; }
    cJsonParsePeerBase* MenuListener() const { return mpPeerMenu; }
    cJsonParsePeerBase* CodecviewListener() const { return mpPeerCodecview; }
    cJsonParsePeerMetersBase* PeerMetersListener() const { return mpPeerMeters; }

signals:
    void sigForceCancelExit();
    // What the window did with itself, for the test probe.
    void sigNote(const QString& note);

public slots:
    void sltSwitchPage(int NewPageIndex);
    void sltMainPage();
    void sltExitToPage(int NewPage);
    void sltShow(bool bShow);
    void sltWebRecalledPreset(const PresetRecall_s* pRecall);
    void sltWebRecalledSource(const PresetRecall_s* pRecall);
    void sltDolbyZoomedByPeerMeters(uint32_t iPairid);
    void sltSwUpgradeCommandStop();
    void sltSetShowNotification(Notification_s* pNotifMsg);
    void sltShowNotification();

private:
    void SetPageStack();
    void AddPage(const char* name, cPageBase* page);
    void Minimise();
    void Maximise();
    void RecallShowsMeters(const PresetRecall_s* recall);

    QString mDisplayName;
    QString mPeerEndpoint;
    QStackedWidget* mpPageStack = nullptr;
    uint8_t muPageCounter = 0;

    cMainMenuPage* mpMenu = nullptr;
    cPageAudioMeter* mpAudioMeter = nullptr;
    Notification* mpNotification = nullptr;
    cPageVideoScreen* mpVideo = nullptr;

    cJsonParsePeerBase* mpPeerMenu = nullptr;
    cJsonParsePeerBase* mpPeerCodecview = nullptr;
    cJsonParseMeterData* mpMeterData = nullptr;
    cJsonParsePeerMetersBase* mpPeerMeters = nullptr;
    cZmqSubRotaryEnc* mpRotaryEnc = nullptr;
    cZmqSubHwStatus* mpHwStatus = nullptr;
    cZmqSubLoudnessData* mpLoudnessData = nullptr;
    cZmqSubRackd* mpRackd = nullptr;
    cZmqSubDolbyStatus* mpDolbyStatus = nullptr;
    cZmqSubsHbMon* mpHbMon = nullptr;
    cZmqSubsNotification* mpNotificationSub = nullptr;
    cZmqSubWebBase* mpWebBase = nullptr;

    cZmqQtPublisher* mpPublisher = nullptr;
    cZevHeartbeater* mpHeartbeat = nullptr;
    cFpProbe* mpProbe = nullptr;
    Logger* mpLogger = nullptr;
};

} // namespace barview
