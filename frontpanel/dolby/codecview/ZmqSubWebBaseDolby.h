#pragma once
// The Dolby meter program's subscriber of the application server
// ("appServer.ipc"), polled every 100 ms: a recalled preset becomes the Dolby
// decoder settings, the recall record and the Dolby flags for the pages; a
// meter-scale selection becomes the scale information. Records passed by
// pointer belong to this object and are overwritten by the next message.
// GUI thread only.

#include "DolbyDecoderSettings.h"
#include "JsonParseAppSettings.h"
#include "JsonParseMetersInfo.h"
#include "JsonParseWebRecall.h"
#include "PresetParser.h"
#include "ScaleInfo.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cZmqSubWebBaseDolby : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 100;
    static constexpr int kSlots = 16;

    explicit cZmqSubWebBaseDolby(QObject* parent = nullptr);
    ~cZmqSubWebBaseDolby() override;

    // SetupSocket(name), then MakeConnections.
    void SetupAndRun(const char* name);
    // Creates the parsers, connects to ipc://<message folder>/<name> and
    // subscribes "AppPresetConfiguration" and "AppMeterScalesSelect".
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

private:
    void CreateParsers();

    std::unique_ptr<cPresetParser> mpPreset;
    std::unique_ptr<cJsonParseWebRecall> mpRecallParser;
    std::unique_ptr<cMeterScalesParser> mpScales;
    DisplaySlotConfig_t mSlots[kSlots] = {};
    PresetRecall_s mRecall{};
    DolbyDecoderSettings_s mDecoderSettings{};
    ScaleInfo_t mScale{};
};
