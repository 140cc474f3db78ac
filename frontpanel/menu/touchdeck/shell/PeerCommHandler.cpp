/*
 * Keeps one stored copy of each shared record, merges partial changes into it and hands the
 * complete record to a publisher. The page number that comes with a tone or unit record decides
 * which fields are taken, while channel arrays are merged by index range. Until the two Init calls
 * have created the publishers, changes are still stored but nothing is sent. A tone change goes
 * out at once, and a later save request sends the same record again with its Save flag set.
 */
#include "PeerCommHandler.h"

#include "FieldText.h"
#include "FpText.h"
#include "JsonPublishDolbyZoom.h"
#include "JsonPublishHwm.h"
#include "JsonPublishSpeakerOptions.h"
#include "JsonPublishSysCommands.h"

#include <algorithm>
#include <cstring>

namespace touchdeck {

namespace {

// Copies the entries start .. end - 1 that lie within the 16 channels.
template <typename T>
void CopyRange(T* stored, const T* in, int start, int end)
{
    // A null array leaves the stored values as they are, but the calling slot carries on and may
    // still publish them.
    if (in == nullptr)
        return;
    // Clamping keeps both arrays inside their 16 entries: start -2 and end 20 copy 0 to 15. An end
    // at or below start copies nothing.
    const int from = std::max(start, 0);
    const int to = std::min(end, cPeerCommHandler::kChannels);
    for (int i = from; i < to; ++i)
        stored[i] = in[i];
}

} // namespace

cPeerCommHandler::cPeerCommHandler(QWidget* parent)
    : cPageBase(parent)
    , mpTone(std::make_unique<ToneControl_s>(InitialToneControl()))
    , mpUnit(std::make_unique<UnitSettings_s>(InitialUnitSettings()))
{
    // The mutes have no initializer in the class, so this fill gives them their first value. They
    // begin as 1, unlike the gains and routes, which begin as 0.
    std::fill(std::begin(mMutes), std::end(mMutes), uint8_t{1});
}

// Defined here because the header only forward-declares the publisher types, and unique_ptr needs
// the complete type to delete its object.
cPeerCommHandler::~cPeerCommHandler() = default;

void cPeerCommHandler::InitPublishers(cZmqQtPublisher* pFpMeterPub)
{
    mpSpeakerOptions = std::make_unique<cJsonPublishSpeakerOptions>();
    mpSysCommands = std::make_unique<cJsonPublishSysCommands>();
    mpHwm = std::make_unique<cJsonPublishHwm>();
    mpHwm->pPub = pFpMeterPub;
}

void cPeerCommHandler::InitDolbyZoomPublisher(cZmqQtPublisher* pZoomPub)
{
    mpDolbyZoom = std::make_unique<cJsonPublishDolbyZoom>();
    mpDolbyZoom->pPub = pZoomPub;
}

void cPeerCommHandler::PublishTone()
{
    if (mpSpeakerOptions != nullptr)
        mpSpeakerOptions->PublishSpeakerOptions(mpTone.get());
}

void cPeerCommHandler::sltSetValues(ToneControl_s* pToneControlIn)
{
    // A tone record of the front panel's own is kept until a page saves it.
    if (pToneControlIn == nullptr || mpTone->OriginFromFp != 0)
        return;
    // The whole-record assignment would overwrite Save, so the stored flag is put back afterwards.
    // Nothing is published from here.
    const uint8_t save = mpTone->Save;
    *mpTone = *pToneControlIn;
    mpTone->Save = save;
}

// Merges the fields that belong to the given page and publishes the full record. Other pages
// replace the whole record.
void cPeerCommHandler::sltSetToneControl(ToneControl_s* pToneControlIn, PageIndex_e ePage)
{
    if (pToneControlIn == nullptr)
        return;
    ToneControl_s& tone = *mpTone;
    const ToneControl_s& in = *pToneControlIn;
    if (ePage == PAGE_SPEAKER_SETTINGS) {
        tone.AlwaysOn = in.AlwaysOn;
        tone.LowCutOn = in.LowCutOn;
        CopyUtf8Prefix(tone.SpeakerMute, FieldText(in.SpeakerMute));
    } else if (ePage == PAGE_SPEAKER_OPTIONS) {
        tone.TrebleDb = in.TrebleDb;
        tone.BassDb = in.BassDb;
        tone.VolumeReference = in.VolumeReference;
        tone.DelayMs = in.DelayMs;
        CopyUtf8Prefix(tone.SpeakerMute, FieldText(in.SpeakerMute));
    } else {
        // Save is carried over the assignment, because a record with OriginFromFp 0 returns below
        // and must leave the stored flag unchanged.
        const uint8_t save = tone.Save;
        tone = in;
        tone.Save = save;
        CopyUtf8Prefix(tone.SpeakerMute, FieldText(in.SpeakerMute));
        // A record that did not originate at the front panel is only stored, so it is not sent out
        // again as a request.
        if (in.OriginFromFp == 0)
            return;
    }
    tone.Save = in.Save;
    PublishTone();
    // Lets the next sltSaveToneControl send the record.
    mbToneChanged = true;
}

void cPeerCommHandler::sltSaveToneControl()
{
    // Save is set even when there is nothing to send. The flag test and the reset below mean that
    // two saves in a row publish once.
    mpTone->Save = 1;
    if (mbToneChanged)
        PublishTone();
    mbToneChanged = false;
}

void cPeerCommHandler::sltSetUnitSettings(UnitSettings_s* pUnitSettingsIn, uint ePage)
{
    if (pUnitSettingsIn == nullptr)
        return;
    UnitSettings_s& unit = *mpUnit;
    const UnitSettings_s& in = *pUnitSettingsIn;
    if (ePage == PAGE_UNIT_CONFIG) {
        unit.Brightness = in.Brightness;
        unit.RetainUserMutes = in.RetainUserMutes;
        unit.Save = in.Save;
        unit.AesTermination = in.AesTermination;
        unit.EightMetersMode = in.EightMetersMode;
        unit.OSDVideoInfo = in.OSDVideoInfo;
        unit.RotarySourceSelect = in.RotarySourceSelect;
    } else if (ePage == PAGE_HDMI_SETTINGS) {
        unit.HdmiDisplay = in.HdmiDisplay;
        unit.UseEdid = in.UseEdid;
        CopyUtf8Prefix(unit.PixelFormat, FieldText(in.PixelFormat));
    } else {
        // For any other page the values are taken over without publishing. Save is not copied
        // here, so the stored flag survives.
        unit.Brightness = in.Brightness;
        unit.RetainUserMutes = in.RetainUserMutes;
        unit.AesTermination = in.AesTermination;
        unit.EightMetersMode = in.EightMetersMode;
        unit.OSDVideoInfo = in.OSDVideoInfo;
        unit.RotarySourceSelect = in.RotarySourceSelect;
        unit.HdmiDisplay = in.HdmiDisplay;
        unit.UseEdid = in.UseEdid;
        CopyUtf8Prefix(unit.PixelFormat, FieldText(in.PixelFormat));
        unit.OriginFromFp = in.OriginFromFp;
        return;
    }
    unit.Save = in.Save;
    if (mpSysCommands != nullptr)
        mpSysCommands->PublishUnitSettings(mpUnit.get());
}

void cPeerCommHandler::sltPublishMute(uint8_t* piChanMute, int StartIndex, int EndIndex)
{
    // The range limits what changes, not what is sent: start 3 and end 4 alter channel 3 only, yet
    // all 16 mutes go out.
    CopyRange(mMutes, piChanMute, StartIndex, EndIndex);
    if (mpHwm != nullptr)
        mpHwm->PublishMute(mMutes);
}

void cPeerCommHandler::sltShowVideo(bool bShow)
{
    if (mpHwm != nullptr)
        mpHwm->PublishSwitchVideo(bShow);
}

void cPeerCommHandler::sltPublishDolbyPair(uint32_t iPairId)
{
    if (mpDolbyZoom != nullptr)
        mpDolbyZoom->PublishDolbyZoomPair(static_cast<int>(iPairId));
}

void cPeerCommHandler::sltSendPeerMsgsToBarviewIPC(const char* pTopic, const char* pData)
{
    if (mpHwm != nullptr)
        mpHwm->PublishPeerMsgs(pTopic, pData);
}

void cPeerCommHandler::sltPublishVolumeGain(int16_t* piVolumeGain, int StartIndex, int EndIndex, bool bPublish)
{
    // The merge happens even when bPublish is false, so the next published call also carries the
    // gains stored silently before it.
    CopyRange(mGains, piVolumeGain, StartIndex, EndIndex);
    if (bPublish && mpHwm != nullptr)
        mpHwm->PublishChannelGains(mGains);
}

void cPeerCommHandler::sltPublishSpeakerRoute(uint8_t* piSpeakerRoutes, int StartIndex, int EndIndex, bool bPublish)
{
    CopyRange(mRoutes, piSpeakerRoutes, StartIndex, EndIndex);
    if (bPublish && mpHwm != nullptr)
        mpHwm->PublishSpeakerAssign(mRoutes);
}

} // namespace touchdeck
