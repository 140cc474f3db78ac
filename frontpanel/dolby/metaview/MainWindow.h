#pragma once
// The metadata visualiser's main window: four pages in a stack (0 main menu,
// 1 object visualiser, 2 live metadata, 3 notification), the peer publisher
// "MetaviewPub.ipc" and the subscribers, wired together. It shows itself
// when a peer's "Switch" names "Metaview" and steps aside when a switch
// clears that, when a page leaves for the main menu, when the application
// server recalls a preset or selects a source while it is in front, and when
// a software update starts (whose exit command also ends the event loop).
// GUI thread only.

#include "DolbyWindowBase.h"

class cZmqQtPublisher;
class cZmqSubHwStatus;
class cZmqSubRotaryEnc;
class cZmqSubsNotification;
class cZmqSubsSystemUpdate;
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

class MainWindow : public cDolbyWindowBase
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

    cPageDolbyMetaData* MetadataPage() const { return mpMetadataPage; }
    cPageDolbyVisualiser* VisualiserPage() const { return mpVisualiserPage; }
    cFpProbe* Probe() const { return mpProbe; }

public slots:
    void sltWebRecalledPreset(const PresetRecall_s* pRecall);
    void sltSourceSelected(const PresetRecall_s* pRecall);

protected:
    void Minimised() override;
    void Raised() override;

private:
    void ConnectSignals();
    void ConnectProbe();
    void AttachLogger();

    // Qt children of the window.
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
    cPageDolbyVisualiser* mpVisualiserPage = nullptr;
    cPageDolbyMetaData* mpMetadataPage = nullptr;
    cFpProbe* mpProbe = nullptr;
};

} // namespace metaview
