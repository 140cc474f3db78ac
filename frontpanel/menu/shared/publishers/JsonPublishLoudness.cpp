/*
 * Each method turns its arguments into one JSON document with cFpJsonWriter and hands the text to
 * the inherited Send under the topic of its own request. Building and sending fail separately: an
 * exception while building is logged and ends the call before anything is sent, while a false from
 * Send is logged as a sending error. No request is remembered, so the calls can come in any order.
 */
#include "JsonPublishLoudness.h"

#include "FieldText.h"
#include "FpJsonWriter.h"
#include "LoudnessRecords.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"

#include <exception>
#include <string>

cJsonPublishLoudness::cJsonPublishLoudness(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJsonPublishLoudness::PublishLoudnessCommand(const char* command)
{
    // Declared outside the try block because Send needs the finished text after the writer has
    // gone out of scope.
    std::string text;
    try {
        cFpJsonWriter doc;
        doc.Text(mqloudness::kCommand, command != nullptr ? command : "");
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Loudness Command.");
        return;
    }
    if (!Send(mqnames::kTopicFpLoudnessCmd, text))
        SITE_ERROR(" sending zmq message. for Publishing Loudness Command.");
}

void cJsonPublishLoudness::PublishLoudnessCluster(int clusterId)
{
    std::string text;
    try {
        cFpJsonWriter doc;
        doc.Int(mqloudness::kClusterId, clusterId);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Loudness Cluster.");
        return;
    }
    if (!Send(mqnames::kTopicFpSetLoudnessCluster, text))
        SITE_ERROR(" sending zmq message. for Publishing Loudness Cluster.");
}

void cJsonPublishLoudness::PublishLoudnessConfig(const LoudnessConfig_t* pConfig)
{
    std::string text;
    try {
        // Throwing here puts a null record on the same path as a writer failure: one creating
        // error is logged and no request leaves.
        if (pConfig == nullptr)
            throw std::invalid_argument("no record");
        cFpJsonWriter doc;
        // The record's own OriginFromFp byte is not read: the origin member is the constant true,
        // whatever the record carries.
        doc.Text(mqloudness::kLoudnessStandard, FieldText(pConfig->LoudnessStandard))
            .Text(mqloudness::kAlarm, FieldText(pConfig->Alarm))
            .Text(mqloudness::kMode, FieldText(pConfig->Mode))
            .Text(mqloudness::kLoudnessWindow, FieldText(pConfig->LoudnessWindow))
            .Int(mqloudness::kClusterId, pConfig->ClusterId)
            .Int(mqloudness::kAlarmTolerance, pConfig->AlarmTolerance)
            .Int(mqloudness::kLraWindow, pConfig->LraWindow)
            .Int(mqloudness::kReferenceLevel, pConfig->ReferenceLevel)
            .Int(mqloudness::kLoudnessWindowTime, pConfig->LoudnessWindowTime)
            .Bool(mqloudness::kOriginFromFpMenuConfiguration, true);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Loudness Configuration.");
        return;
    }
    if (!Send(mqnames::kTopicFpSetLoudnessConfiguration, text))
        SITE_ERROR(" sending zmq message. for Publishing Loudness Configuration.");
}
