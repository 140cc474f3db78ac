#pragma once
// The menu program's holder of the unit state that several pages and the
// two meter displays change together: the speaker tone settings, the unit
// settings and the per-channel mutes, gains and speaker routes. Each change
// is merged into the one copy here and the whole record goes out as a
// request: tone and unit settings to the application server, mutes, gains,
// routes and the video switch to the hardware manager on "FpMeterPub.ipc",
// the Dolby zoom pair on TCP port 6002. A page object that is never shown.
// Slots whose publisher is not created yet do nothing. GUI thread only.

#include "menupages/PageIndex.h"
#include "UnitRecords.h"
#include "pages/PageBase.h"

#include <cstdint>
#include <memory>

class cJsonPublishDolbyZoom;
class cJsonPublishHwm;
class cJsonPublishSpeakerOptions;
class cJsonPublishSysCommands;
class cZmqQtPublisher;

namespace touchdeck {

class cPeerCommHandler : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kChannels = 16;

    explicit cPeerCommHandler(QWidget* parent = nullptr);
    ~cPeerCommHandler() override;

    // Creates the speaker-options and system-command publishers, and the
    // hardware-manager publisher on the given "FpMeterPub.ipc" publisher.
    void InitPublishers(cZmqQtPublisher* pFpMeterPub);
    // Creates the Dolby zoom publisher on the given TCP publisher.
    void InitDolbyZoomPublisher(cZmqQtPublisher* pZoomPub);

    const ToneControl_s& Tone() const { return *mpTone; }
    const UnitSettings_s& Unit() const { return *mpUnit; }
    const uint8_t* Mutes() const { return mMutes; }
    const int16_t* Gains() const { return mGains; }
    const uint8_t* Routes() const { return mRoutes; }

public slots:
    void sltSetToneControl(ToneControl_s* pToneControlIn, touchdeck::PageIndex_e ePage);
    void sltSaveToneControl();
    void sltSetValues(ToneControl_s* pToneControlIn);
    void sltSetUnitSettings(UnitSettings_s* pUnitSettingsIn, uint ePage);
    // Copies entries StartIndex .. EndIndex - 1 (only those within 0..15),
    // then sends all 16 mutes.
    void sltPublishMute(uint8_t* piChanMute, int StartIndex, int EndIndex);
    void sltShowVideo(bool bShow);
    void sltPublishDolbyPair(uint32_t iPairId);
    void sltSendPeerMsgsToBarviewIPC(const char* pTopic, const char* pData);
    // As the mutes; all 16 are sent only when bPublish.
    void sltPublishVolumeGain(int16_t* piVolumeGain, int StartIndex, int EndIndex, bool bPublish);
    void sltPublishSpeakerRoute(uint8_t* piSpeakerRoutes, int StartIndex, int EndIndex, bool bPublish);

private:
    void PublishTone();

    uint8_t mMutes[kChannels];
    int16_t mGains[kChannels] = {};
    uint8_t mRoutes[kChannels] = {};
    std::unique_ptr<ToneControl_s> mpTone;
    std::unique_ptr<UnitSettings_s> mpUnit;
    std::unique_ptr<cJsonPublishSpeakerOptions> mpSpeakerOptions;
    std::unique_ptr<cJsonPublishSysCommands> mpSysCommands;
    std::unique_ptr<cJsonPublishHwm> mpHwm;
    std::unique_ptr<cJsonPublishDolbyZoom> mpDolbyZoom;
    bool mbToneChanged = false;
};

} // namespace touchdeck
