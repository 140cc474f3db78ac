#pragma once
// The routing of one audio output channel: the meters that feed it, its
// trim and speaker position, and how it follows the monitoring controls.

#include "AudChannelOutputRoutingKey.h"

#include <set>

typedef std::set<int> MeterSources_t;

class cAudChannelOutputRouting : public cAudChannelOutputRoutingKey
{
public:
    cAudChannelOutputRouting();

    bool isSpeakerMix() const { return mbSpeakerMix; }
    void SetSpeakerMix(bool on) { mbSpeakerMix = on; }
    bool isSoloMute() const { return mbSoloMute; }
    void SetSoloMute(bool on) { mbSoloMute = on; }
    bool isHeadphoneMute() const { return mbHeadphoneMute; }
    void SetHeadphoneMute(bool on) { mbHeadphoneMute = on; }
    bool isVolumeControl() const { return mbVolumeControl; }
    void SetVolumeControl(bool on) { mbVolumeControl = on; }
    bool isBalanceControl() const { return mbBalanceControl; }
    void SetBalanceControl(bool on) { mbBalanceControl = on; }
    int GetOutputTrim() const { return miOutputTrimDb; }
    void SetOutputTrim(int db) { miOutputTrimDb = db; }
    AudioSpeakerType_e GetSpeakerType() const { return mSpeakerType; }
    void SetSpeakerType(AudioSpeakerType_e type) { mSpeakerType = type; }
    int GetPair() const { return miPair; }
    void SetPair(int pair) { miPair = pair; }
    // Meter numbers as the document gives them (counted from 1).
    const MeterSources_t& GetMeterSources() const { return mMeterSources; }
    void SetMeterSources(int meter) { mMeterSources.insert(meter); }
    void RemoveMeterSources(int meter) { mMeterSources.erase(meter); }
    void ClearMeterSources() { mMeterSources.clear(); }

    // Everything but the key back to the defaults.
    void CleanupAudChannelOutputRouting();
    // Key and everything else back to the defaults.
    void ResetAudChannelOutputRouting();
    void PrintAudChannelOutputRouting() const;

private:
    bool mbSpeakerMix;
    bool mbSoloMute;
    bool mbHeadphoneMute;
    bool mbVolumeControl;
    bool mbBalanceControl;
    int miOutputTrimDb;
    AudioSpeakerType_e mSpeakerType;
    int miPair;
    MeterSources_t mMeterSources;
};
