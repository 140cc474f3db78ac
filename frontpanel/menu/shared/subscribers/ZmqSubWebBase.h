#pragma once
// Subscriber of the application server's settings documents ("App*" on
// "appServer.ipc"), polled every 50 ms: each document becomes a record of
// the menu (and meter) programs, handed on by a signal. The records live in
// this object; a signal's pointer is valid only during the emission, so
// receivers copy what they keep. Each reader keeps what the last document
// it read said, so a document that leaves a key out passes on the earlier
// (or initial) value. Problems are console lines; the menu information's
// passcode is never printed.

#include "DolbyDecoderSettings.h"
#include "JsonParseMetersInfo.h"
#include "JsonParseWebRecall.h"
#include "LoudnessRecords.h"
#include "MenuInfo.h"
#include "NamedList.h"
#include "ScaleInfo.h"
#include "ServerRecords.h"
#include "UnitRecords.h"
#include "ZmqQtListenerBase.h"

#include <memory>

class cAnalogReferenceParser;
class cAppSettingsParser;
class cDolbyDecoderSettingsParser;
class cJsonGroupPresetsToQtList;
class cJsonParseHwInfo;
class cMenuInfoParser;
class cMeterScalesParser;
class cOutputConfigParser;
class cSpeakerOptionsParser;
class cUnitSettingsParser;

class cZmqSubWebBase : public cZmqQtListenerBase
{
    Q_OBJECT

public:
    static constexpr unsigned short kPollMs = 50;
    static constexpr uint8_t kSlots = 16;

    explicit cZmqSubWebBase(QObject* parent = nullptr);
    ~cZmqSubWebBase() override;

    // Creates the readers (the menu information's starting passcode from
    // cPasscodeDefaults), connects to ipc://<message folder>/<name>,
    // subscribes the fifteen topics, connects the slots and polls.
    void SetupAndRun(const char* name);

signals:
    void sigNewChanConfig(uint8_t numChans, DisplaySlotConfig_t* pChanConfigs, bool bOriginFromFp);
    void sigNewPhase(int phaseMask);
    void sigWebRecalledPreset(const PresetRecall_s* pRecall);
    void sigSourceSelected(const PresetRecall_s* pRecall);
    void sigSouceSelectParams(const SourceSelectParam_s* pParams);
    void sigNewToneInfoData(ToneControl_s* pTone);
    void sigNewOutputConfig(OutputConfig_s* pConfig);
    void sigNewAnalogReference(AnalogReference_s* pReference);
    void sigNewAppSettings(AppSettings_s* pSettings);
    void sigNewHardwareInfo(const HardwareInfo_s* pInfo);
    void sigNewPresetCollection(const NamedList_s* pRoot);
    void sigNewFavPresetCollection(const NamedList_s* pRoot);
    void sigDolbyDecoderSettings(DolbyDecoderSettings_s* pSettings);
    void sigMeterScaleInfo(ScaleInfo_t* pScale);
    void sigUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
    void sigMenuInfo(const MenuInfo_s* pMenuInfo);
    // The last menu information, compact: it carries the passcode.
    void sigMenuMainJsonObj(const char* pText);

public slots:
    void sltNewMessage(const MqMessage* pMessage);

private:
    void HandlePresetConfiguration(const char* data);
    void HandleSpeakerOptions(const char* data);
    void HandleOutputConfiguration(const char* data);
    void HandleAnalogReference(const char* data);
    void HandleAppSettings(const char* data);
    void HandleHwInformation(const char* data);
    void HandleDolbyDecoderSettings(const char* data);
    void HandleMeterScales(const char* data);
    void HandleUnitSettings(const char* data);
    void HandleMenuInfo(const char* data);

    std::unique_ptr<cJsonParseMetersInfo> mpMetersInfo;
    std::unique_ptr<cJsonParseWebRecall> mpWebRecall;
    std::unique_ptr<cSpeakerOptionsParser> mpSpeakerOptions;
    std::unique_ptr<cOutputConfigParser> mpOutputConfig;
    std::unique_ptr<cAnalogReferenceParser> mpAnalogReference;
    std::unique_ptr<cAppSettingsParser> mpAppSettings;
    std::unique_ptr<cJsonParseHwInfo> mpHwInfo;
    std::unique_ptr<cJsonGroupPresetsToQtList> mpGroups;
    std::unique_ptr<cDolbyDecoderSettingsParser> mpDolbySettings;
    std::unique_ptr<cMeterScalesParser> mpMeterScales;
    std::unique_ptr<cUnitSettingsParser> mpUnitSettings;
    std::unique_ptr<cMenuInfoParser> mpMenuInfo;

    DisplaySlotConfig_t mSlots[kSlots]{};
    PresetRecall_s mRecall{};
    SourceSelectParam_s mSourceParams{};
    ToneControl_s mTone{};
    OutputConfig_s mOutputConfig{};
    AnalogReference_s mAnalogReference{};
    AppSettings_s mAppSettings{};
    HardwareInfo_s mHardwareInfo{};
    DolbyDecoderSettings_s mDolbySettings{};
    ScaleInfo_t mScale{};
    UnitSettings_s mUnitSettings{};
    MenuInfo_s mMenuInfo{};
};
