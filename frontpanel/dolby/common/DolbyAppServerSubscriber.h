#pragma once
// What both Dolby programs take from the application server
// ("appServer.ipc"), polled every 100 ms: a recalled preset becomes the Dolby
// decoder settings, the recall record and the Dolby flags for the pages; a
// meter-scale selection becomes the scale information. Each program's
// subscriber derives from this one and says in its DolbyAppServerPolicy
// which speaker configuration its pages are given and whether it subscribes
// the meter-scale selection; ProgramTopics/ParseProgramTopic add its own
// topics. Records passed by pointer belong to this object and are
// overwritten by the next message. GUI thread only.

#include "DolbyDecoderSettings.h"
#include "JsonParseAppSettings.h"
#include "JsonParseMetersInfo.h"
#include "JsonParseWebRecall.h"
#include "PresetParser.h"
#include "ScaleInfo.h"
#include "ZmqQtListenerBase.h"

#include <memory>
#include <string>
#include <vector>

struct DolbyAppServerPolicy
{
    const char* pageSpeakerConfig;  // what the pages get whatever the preset says; null: the preset's
    bool subscribeMeterScales;      // "AppMeterScalesSelect" is subscribed besides the presets
};

class cDolbyAppServerSubscriber : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 100;
    static constexpr int kSlots = 16;

    cDolbyAppServerSubscriber(const DolbyAppServerPolicy& policy, QObject* parent);
    ~cDolbyAppServerSubscriber() override;

    // SetupSocket(name), then MakeConnections.
    void SetupAndRun(const char* name);
    // Connects to ipc://<message folder>/<name> and subscribes
    // "AppPresetConfiguration", by the policy "AppMeterScalesSelect", and
    // the program's own topics.
    void SetupSocket(const char* name);
    // Connects the message slot and polls; a failed connection prints a
    // console line and nothing is polled.
    void MakeConnections();
    // The slot and recall records back to zero (slots mute on recall).
    void ClearAllConfigs();

    // One preset document: when the preset parses, emits, in this order,
    // sigDolbyDecoderSettings, sigPresetIsDolby, sigSourceSelected or
    // sigWebRecalledPreset, sigApplyDZMeters. Nothing for a rejected one.
    void ParseMetersInfo(const char* json);
    // One meter-scale document: sigMeterScaleInfo when it parses.
    void ParseMeterScale(const char* json);

    const DisplaySlotConfig_t* Slots() const { return mSlots; }

signals:
    void sigNewSystemData(const char* pTopic, const char* pData);
    void sigDolbyDecoderSettings(DolbyDecoderSettings_s* pSettings);
    void sigWebRecalledPreset(const PresetRecall_s* pRecall);
    void sigSourceSelected(const PresetRecall_s* pRecall);
    void sigMeterScaleInfo(ScaleInfo_t* pScale);
    void sigPresetIsDolby(bool dolby);
    void sigApplyDZMeters(bool apply);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

protected:
    // The program's topics, subscribed after the shared ones.
    virtual std::vector<const char*> ProgramTopics() const { return {}; }
    // Handles one of the program's topics; false for a topic it does not know.
    virtual bool ParseProgramTopic(const std::string&, const char*) { return false; }
    // Keeps `settings` (the policy's speaker configuration applied) and
    // emits sigDolbyDecoderSettings with them.
    void PassDecoderSettings(const DolbyDecoderSettings_s& settings);

private:
    const DolbyAppServerPolicy mPolicy;
    std::unique_ptr<cPresetParser> mpPreset;
    std::unique_ptr<cJsonParseWebRecall> mpRecallParser;
    std::unique_ptr<cMeterScalesParser> mpScales;
    DisplaySlotConfig_t mSlots[kSlots] = {};
    PresetRecall_s mRecall{};
    DolbyDecoderSettings_s mDecoderSettings{};
    ScaleInfo_t mScale{};
};
