#pragma once
// Parsers of the small messages the front-panel programs send each other
// ("Switch", "MeterScale", "SetNumberOfMetersToShow", "EventLoudnessCluster",
// "FpSetLoudPeerCluster", "SoloCluster", "SoloChannel", "SourceMeterSet",
// "ParamSourceName"). Each object is its own result record; the subscriber
// that owns it has matched the topic, calls the parse method with the JSON
// text and acts on the members only when the result is nonzero.
//
// Common rules: the text must be one JSON object; keys are matched exactly,
// the first member of a name counts. An integer key takes only a JSON
// integer of the int32 range, anything else leaves the member unchanged. A
// syntax error writes the Error record "Not a valid json string %s."; every
// failure writes the method's own Error record, applies the method's
// defaults and returns 0. Nothing is thrown.

#include "LogSite.h"

#include <cstdint>
#include <string>

class cJsonParseFpAppMessages : public cLogSite<cJsonParseFpAppMessages>
{
public:
    // "Show": true only for JSON true; "AppName": a text. A key that is
    // absent leaves its member; an "AppName" that is not a text fails.
    // Failure: show flag true.
    int ParseAppMessage(const char* text);
    // The same for a "Switch", which names its program itself: without
    // "AppName" (or on failure) the name is empty, never an earlier one.
    int ParseAppSwitch(const char* text);

    bool mbShow = true;
    std::string msAppName;
};

class cJsonParseMeterScaleInfo : public cLogSite<cJsonParseMeterScaleInfo>
{
public:
    // "Scale". Failure: scale 0.
    int ParseMeterScaleInfo(const char* text);

    int32_t miScale = 0;
};

class cJsonParseMeterNumbers : public cLogSite<cJsonParseMeterNumbers>
{
public:
    // "NumMeters". Failure: 0.
    int ParseMeterNumbers(const char* text);

    int32_t miNumMeters = 0;
};

class cJsonParseLoudnessActivated : public cLogSite<cJsonParseLoudnessActivated>
{
public:
    // "LoudnessActivate": true only for JSON true. Failure: false.
    int ParsePeerLoudnessActivate(const char* text);

    bool mbLoudnessActivated = false;
};

class cJsonParseLuClusterSelected : public cLogSite<cJsonParseLuClusterSelected>
{
public:
    // 1 only when "ClusterId" is an integer; a missing or mistyped key gives
    // 0 without a record and leaves the cluster. Failure: cluster 0.
    int ParsePeerLuClusterSelected(const char* text);

    int32_t miClusterId = 0;
};

class cJsonParsePeerClusterSolo : public cLogSite<cJsonParsePeerClusterSolo>
{
public:
    // "ClusterId", "ClusterSolo" (true only for JSON true). Failure: 0, false.
    int ParsePeerClusterSolo(const char* text);

    int32_t miClusterId = 0;
    bool mbSolo = false;
};

class cJsonParsePeerChannelSolo : public cLogSite<cJsonParsePeerChannelSolo>
{
public:
    // "ChannelId", "ChannelSolo" (true only for JSON true). Failure: 0, false.
    int ParsePeerChannelSolo(const char* text);

    int32_t miChannelId = 0;
    bool mbSolo = false;
};

class cJsonParseSourceMeterSetNum : public cLogSite<cJsonParseSourceMeterSetNum>
{
public:
    // "MeterSet", "SetSourceChanConfig" (true only for JSON true). Failure
    // changes nothing.
    int ParseSourceMeterSetParam(const char* text);

    int32_t miMeterSet = -1;
    bool mbSetSourceChanConfig = false;
};

class cJsonParseSourceName : public cLogSite<cJsonParseSourceName>
{
public:
    // "SourceAppName": a text; one of another type fails. Failure changes
    // nothing.
    int ParseSourceNameParam(const char* text);

    std::string msSourceName;
};
