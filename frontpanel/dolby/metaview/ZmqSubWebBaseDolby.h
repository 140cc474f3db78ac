#pragma once
// The metadata program's subscriber of the application server
// ("appServer.ipc"), polled every 100 ms. It subscribes the recalled presets
// only: a preset becomes the Dolby decoder settings (the visualiser's view)
// and the recall record that tells the window to step aside. Records passed
// by pointer belong to this object and are overwritten by the next message.
// GUI thread only.

#include "DolbyDecoderSettings.h"
#include "JsonParseAppSettings.h"
#include "JsonParseDolbyDecoderSettings.h"
#include "JsonParseWebRecall.h"
#include "PresetParser.h"
#include "ScaleInfo.h"
#include "ZmqQtListenerBase.h"

#include <memory>

namespace metaview {

class cZmqSubWebBaseDolby : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 100;
    static constexpr int kMeters = 16;

    explicit cZmqSubWebBaseDolby(QObject* parent = nullptr);
    ~cZmqSubWebBaseDolby() override;

    // Creates the parsers, connects to ipc://<message folder>/<name>,
    // subscribes "AppPresetConfiguration", connects the slot and polls; a
    // failed connection prints a console line and nothing is polled.
    void SetupAndRun(const char* name);

    // One preset document: when the preset parses, emits
    // sigDolbyDecoderSettings, then sigSourceSelected or
    // sigWebRecalledPreset, then sigApplyDZMeters. Nothing for a rejected one.
    void ParseMetersInfo(const char* json);
    // One decoder-settings document: sigDolbyDecoderSettings when it parses.
    void ParseDolbyDecSettings(const char* json);
    // One meter-scale document: sigMeterScaleInfo when it parses.
    void ParseMeterScale(const char* json);

signals:
    void sigDolbyDecoderSettings(DolbyDecoderSettings_s* pSettings);
    void sigWebRecalledPreset(const PresetRecall_s* pRecall);
    void sigSourceSelected(const PresetRecall_s* pRecall);
    void sigMeterScaleInfo(ScaleInfo_t* pScale);
    void sigApplyDZMeters(bool apply);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    void CreateParsers();

    std::unique_ptr<cPresetParser> mpPreset;
    std::unique_ptr<cDolbyDecoderSettingsParser> mpDecoderSettings;
    std::unique_ptr<cJsonParseWebRecall> mpRecallParser;
    std::unique_ptr<cMeterScalesParser> mpScales;
    PresetRecall_s mRecall{};
    DolbyDecoderSettings_s mDecoderSettings{};
    ScaleInfo_t mScale{};
};

} // namespace metaview
