#include "JsonPublishFpAppSettings.h"

#include "DecoderStatus.h"
#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "ZmqQtPublisher.h"

cJsonPublishFpAppSettings::cJsonPublishFpAppSettings(QObject* parent) : QObject(parent)
{
}

void cJsonPublishFpAppSettings::Send(const char* topic, const std::string& text,
                                     const char* operation)
{
    FpRequire(pPub != nullptr, operation);
    pPub->sltZmqPublish(topic, text.c_str());
}

void cJsonPublishFpAppSettings::PublishAppSwitch(const char* cAppName, bool show,
                                                 const char* sourceAppName)
{
    FpRequire(cAppName != nullptr, "PublishAppSwitch without an application name");
    cFpJsonWriter doc;
    doc.Text("AppName", cAppName)
        .Bool("Show", show)
        .Text("SourceAppName", sourceAppName != nullptr ? sourceAppName : "");
    Send(mqnames::kTopicSwitch, doc.Finish(), "PublishAppSwitch");
}

void cJsonPublishFpAppSettings::PublishSetMeterScale(int scale)
{
    cFpJsonWriter doc;
    doc.Int("Scale", scale);
    Send(mqnames::kTopicMeterScale, doc.Finish(), "PublishSetMeterScale");
}

void cJsonPublishFpAppSettings::PublishSetSourceName(const char* name)
{
    FpRequire(pPub != nullptr, "PublishSetSourceName");
    if (name == nullptr)
        return;
    cFpJsonWriter doc;
    doc.Text("SourceAppName", name);
    Send(mqnames::kTopicParamSourceName, doc.Finish(), "PublishSetSourceName");
}

void cJsonPublishFpAppSettings::PublishSourceMeterSet(int meterSet, bool setSourceChanConfig)
{
    cFpJsonWriter doc;
    doc.Int("MeterSet", meterSet).Bool("SetSourceChanConfig", setSourceChanConfig);
    Send(mqnames::kTopicSourceMeterSet, doc.Finish(), "PublishSourceMeterSet");
}

void cJsonPublishFpAppSettings::PublishNumMeters(int count)
{
    cFpJsonWriter doc;
    doc.Int("NumMeters", count);
    Send(mqnames::kTopicSetNumberOfMetersToShow, doc.Finish(), "PublishNumMeters");
}

void cJsonPublishFpAppSettings::PublishSwitchVideo(bool show)
{
    cFpJsonWriter doc;
    doc.Bool("ShowVideo", show);
    Send(mqnames::kTopicFpSwitchVideo, doc.Finish(), "PublishSwitchVideo");
}

void cJsonPublishFpAppSettings::PublishResetDolbyGrid(bool reset)
{
    cFpJsonWriter doc;
    doc.Bool("ResetDolbyGrid", reset);
    Send(mqnames::kTopicFpResetDolbyGrid, doc.Finish(), "PublishResetDolbyGrid");
}

void cJsonPublishFpAppSettings::PublishVisualiserView(const char* view)
{
    cFpJsonWriter doc;
    doc.Text("VisualiserView", view ? view : "");
    Send(mqnames::kTopicFpSetDolbyVisualView, doc.Finish(), "PublishVisualiserView");
}

void cJsonPublishFpAppSettings::PublishDolbyExit(bool)
{
    cFpJsonWriter doc;
    Send(mqnames::kTopicDolbyExit, doc.Finish(), "PublishDolbyExit");
}

void cJsonPublishFpAppSettings::PublishKespDecoderStatus(const DecoderStatus_t* status)
{
    FpRequire(pPub != nullptr, "PublishKespDecoderStatus");
    if (status == nullptr)
        return;
    uint8_t bytes[kDecoderStatusSize];
    EncodeDecoderStatus(*status, bytes);
    if (pPub->IsBound() &&
        !pPub->PublishBinary(mqnames::kTopicDolbyDecoderStatus, bytes, sizeof bytes))
        FpZuzError("Publishing Dolby decoder status.\n");
}
