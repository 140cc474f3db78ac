#pragma once
// The Dolby meter program's main window: the page stack (0 menu, 1 Audio
// Meters, 2 Dolby meters, 3 Dolby metadata, 4 Dolby grid, 5 notification),
// the subscribers of the hardware manager, the application server and the
// four peer front panels (and the Dolby zoom publisher on TCP 6002), the one
// publisher "CodecviewPub.ipc", the heartbeat and the wiring between them.
// The window starts minimised on page 2 and comes to the front when a
// "Switch" names it. GUI thread only.

#include "DolbyWindowBase.h"
#include "JsonParseWebRecall.h"

class cDolbyGrid;
class cFpProbe;
class cJsonParseMeterData;
class cPageAudioMeters;
class cPageDolbyMetaData;
class cPageDolbyMeter;
class cZmqQtPublisher;
class cZmqSubHwStatus;
class cZmqSubPeer;
class cZmqSubRotaryEnc;
class cZmqSubWebBaseDolby;
class cZmqSubsSystemUpdate;

class MainWindow : public cDolbyWindowBase
{
    Q_OBJECT

public:
    enum Page : int {
        kPageMenu = 0,
        kPageAudioMeters = 1,
        kPageDolbyMeter = 2,
        kPageDolbyMetaData = 3,
        kPageDolbyGrid = 4,
        kPageNotification = 5,
    };
    static constexpr int kPeers = 5;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void Init();
    // The opt-in test probe (cFpProbe).
    cFpProbe* Probe() const { return mpProbe; }
    void ConnectSignals();

    cPageDolbyMeter* DolbyMeterPage() const { return mpDolbyMeter; }
    cPageDolbyMetaData* MetaDataPage() const { return mpMetaData; }
    cDolbyGrid* GridPage() const { return mpGrid; }

public slots:
    void sltWebRecalledPreset(const PresetRecall_s* recall);
    void sltSourceSelected(const PresetRecall_s* recall);

protected:
    void Minimised() override;
    void Raised() override;

private:
    void BackToMeters();

    cPageAudioMeters* mpAudioMeters = nullptr;
    cPageDolbyMeter* mpDolbyMeter = nullptr;
    cPageDolbyMetaData* mpMetaData = nullptr;
    cDolbyGrid* mpGrid = nullptr;

    cZmqSubRotaryEnc* mpRotaryEnc = nullptr;
    cZmqSubWebBaseDolby* mpWebBase = nullptr;
    cJsonParseMeterData* mpMeterData = nullptr;
    cZmqSubPeer* mpPeers[kPeers] = {};
    cZmqSubHwStatus* mpHwStatus = nullptr;
    cZmqSubsSystemUpdate* mpSystemUpdate = nullptr;
    cZmqQtPublisher* mpPublisher = nullptr;
    cFpProbe* mpProbe = nullptr;
};
