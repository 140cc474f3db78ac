#pragma once
// The in-memory preset ("AppPresetConfiguration", "AppProbeIOMatrixStream-<n>")
// and its parser: meters, clusters, clock, Dolby and video sources, decoder
// settings, names and, on request, output routing and SFP flow configuration.

#include "AudOutputRouting.h"
#include "ClusterSet.h"
#include "DolbyInputSource.h"
#include "JsonParseDolbyDecoderSettings.h"
#include "MeterSet.h"
#include "SystemClockSource.h"
#include "VideoSource.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

class cEmsetConfParser;

class cPresetParser : public cSystemClockSource,
                      public cMeterSet,
                      public cClusterSet,
                      public cVideoSource,
                      public cDolbyInputSource,
                      public cDolbyDecoderSettingsParser,
                      public cAudOutputRouting
{
public:
    // A model of n meters and n clusters.
    explicit cPresetParser(int maxMeters);

    // Resets the model and fills it from a preset document. True exactly when
    // "Clusters", "MeterSet" and "SystemClockSource" are present and parse
    // and "DolbyInputSource" / "VideoSource", when present, parse too; on
    // false the model is reset again. routing asks for "AudioOutputRouting"
    // (allSlots and slot go to the routing parser; without routing the map
    // is emptied); emset, when given, is reset and receives "EmsetConfig".
    // The two "EmsetConfig" console lines go through their rate gates
    // (LogRate.h), one for documents taken and one for those that fail: a
    // peer can send documents without end.
    bool ParsePreset(const char* text, bool routing, bool allSlots, int slot,
                     cEmsetConfParser* emset);
    // Meters, clusters, clock, video, decoder defaults, names and flags back
    // to their defaults. The Dolby source, count, publication time stamp,
    // speaker delay and routing are left as they are.
    void ResetPreset();

    const char* GetPresetName() const { return msPresetName.c_str(); }
    void SetPresetName(const std::string& name) { msPresetName = name; }
    const char* GetProgramName() const { return msProgramName.c_str(); }
    void SetProgramName(const std::string& name) { msProgramName = name; }
    const char* GetGroupName() const { return msGroupName.c_str(); }
    void SetGroupName(const std::string& name) { msGroupName = name; }
    // The document's "Count"; -1 until a document carried one.
    int GetCount() const { return miCount; }
    void SetCount(int count) { miCount = count; }
    uint64_t GetPubTS() const { return mllPubTS; }
    void SetPubTS(uint64_t ts) { mllPubTS = ts; }
    uint32_t GetSpeakerDelay() const { return miSpeakerDelayMs; }
    void SetSpeakerDelay(uint32_t ms) { miSpeakerDelayMs = ms; }
    bool IsRepub() const { return mbRepub; }
    void SetRepub(bool repub) { mbRepub = repub; }
    bool IsSourceSelected() const { return mbIsSourceSelected; }
    void SetSourceSelected(bool selected) { mbIsSourceSelected = selected; }
    bool ShouldApplyCommonDolbyConf() const { return mbApplyCommonDolbyConf; }
    void SetApplyCommonDolbyConf(bool apply) { mbApplyCommonDolbyConf = apply; }
    bool ShouldApplyDZMeterScreen() const { return mbApplyDZMeterScreen; }
    void SetApplyDZMeterScreen(bool apply) { mbApplyDZMeterScreen = apply; }
    int GetSDIOut() const { return miSDIOut; }
    void SetSDIOut(int out) { miSDIOut = out; }

    // Lookups through the meter's cluster. A meter without a cluster gives
    // the default, ACCT_NONE, null, null and 0.
    bool GetMuteOnPresetRecallForMeter(int meter, bool def) const;
    AudioChannelsClusterType_e GetCusterTypeForMeter(int meter) const;
    const char* GetCusterTypeStrForMeter(int meter) const;
    const char* GetClusterNameForMeter(int meter) const;
    int GetCusterNumberOfMetersForMeter(int meter) const;

private:
    bool ParseSections(const rapidjson::Value& root);
    void ParseOptionalMembers(const rapidjson::Value& root);
    // taken: the document's sections parsed (its lines are not gated).
    void ParseEmset(const rapidjson::Value& root, cEmsetConfParser& emset, bool taken);
    void ParseRouting(const rapidjson::Value& root, bool allSlots, int slot);

    int miCount;
    uint64_t mllPubTS;
    uint32_t miSpeakerDelayMs;
    bool mbRepub;
    bool mbIsSourceSelected;
    bool mbApplyCommonDolbyConf;
    bool mbApplyDZMeterScreen;
    int miSDIOut;
    std::string msPresetName;
    std::string msProgramName;
    std::string msGroupName;
};
