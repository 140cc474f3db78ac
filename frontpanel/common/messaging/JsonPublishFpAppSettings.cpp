/*
 * Publishes the panel programs' documents to each other through pPub, which must be set before any
 * call. The JSON methods each build a local document and pass it to cZmqQtPublisher::PublishTo
 * with the method's name. The decoder status instead goes out as raw bytes, so its method does its
 * own checks on the publisher and on the send.
 */
#include "JsonPublishFpAppSettings.h"

#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqDolbyDecoderStatus.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "ZmqQtPublisher.h"

cJsonPublishFpAppSettings::cJsonPublishFpAppSettings(QObject* parent) : QObject(parent) {}

void cJsonPublishFpAppSettings::PublishAppSwitch(const char* cAppName, bool show,
                                                 const char* sourceAppName)
{
    FpRequire(cAppName != nullptr, "PublishAppSwitch without an application name");
    cFpJsonWriter doc;
    doc.Text(mqpanel::kAppName, cAppName)
        .Bool(mqpanel::kShow, show)
        .Text(mqpanel::kSourceAppName, sourceAppName != nullptr ? sourceAppName : "");
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicSwitch, doc.Finish(), "PublishAppSwitch");
}

void cJsonPublishFpAppSettings::PublishSetMeterScale(int scale)
{
    cFpJsonWriter doc;
    doc.Int(mqpanel::kScale, scale);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicMeterScale, doc.Finish(),
                               "PublishSetMeterScale");
}

void cJsonPublishFpAppSettings::PublishSetSourceName(const char* name)
{
    // Tested before the name, so a missing publisher shows up even when the name is null and
    // nothing would be sent.
    FpRequire(pPub != nullptr, "PublishSetSourceName");
    if (name == nullptr)
        return;
    cFpJsonWriter doc;
    doc.Text(mqpanel::kSourceAppName, name);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicParamSourceName, doc.Finish(),
                               "PublishSetSourceName");
}

void cJsonPublishFpAppSettings::PublishSourceMeterSet(int meterSet, bool setSourceChanConfig)
{
    cFpJsonWriter doc;
    // The flag travels in the same document as the set number, so a receiver gets both at once.
    doc.Int(mqpanel::kMeterSet, meterSet).Bool(mqpanel::kSetSourceChanConfig, setSourceChanConfig);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicSourceMeterSet, doc.Finish(),
                               "PublishSourceMeterSet");
}

void cJsonPublishFpAppSettings::PublishNumMeters(int count)
{
    cFpJsonWriter doc;
    doc.Int(mqpanel::kNumMeters, count);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicSetNumberOfMetersToShow, doc.Finish(),
                               "PublishNumMeters");
}

void cJsonPublishFpAppSettings::PublishSwitchVideo(bool show)
{
    cFpJsonWriter doc;
    doc.Bool(mqpanel::kShowVideo, show);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicFpSwitchVideo, doc.Finish(),
                               "PublishSwitchVideo");
}

void cJsonPublishFpAppSettings::PublishResetDolbyGrid(bool reset)
{
    cFpJsonWriter doc;
    doc.Bool(mqpanel::kResetDolbyGrid, reset);
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicFpResetDolbyGrid, doc.Finish(),
                               "PublishResetDolbyGrid");
}

// Any view text is passed on; it is not compared with a list of known views.
void cJsonPublishFpAppSettings::PublishVisualiserView(const char* view)
{
    cFpJsonWriter doc;
    doc.Text(mqpanel::kVisualiserView, view ? view : "");
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicFpSetDolbyVisualView, doc.Finish(),
                               "PublishVisualiserView");
}

void cJsonPublishFpAppSettings::PublishDolbyExit(bool)
{
    cFpJsonWriter doc;
    cZmqQtPublisher::PublishTo(pPub, mqnames::kTopicDolbyExit, doc.Finish(), "PublishDolbyExit");
}

void cJsonPublishFpAppSettings::PublishKespDecoderStatus(const DecoderStatus_t* status)
{
    // PublishTo is not used for binary data, so the publisher is checked here before it is
    // dereferenced below.
    FpRequire(pPub != nullptr, "PublishKespDecoderStatus");
    if (status == nullptr)
        return;
    // The record is encoded into a buffer of the exact wire size, so the host's struct padding
    // never reaches the message.
    uint8_t bytes[kDecoderStatusSize];
    EncodeDecoderStatus(*status, bytes);
    // An unbound publisher skips the send without a console line; the line is printed only when a
    // send was tried and failed.
    if (pPub->IsBound() &&
        !pPub->PublishBinary(mqnames::kTopicDolbyDecoderStatus, bytes, sizeof bytes))
        FpZuzError("Publishing Dolby decoder status.\n");
}
