#include "JsonPublishLoudness.h"

#include "FieldText.h"
#include "FpJsonWriter.h"
#include "LoudnessRecords.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"

#include <exception>
#include <string>

using namespace mqloudness;

cJsonPublishLoudness::cJsonPublishLoudness(QObject* parent)
    : cJsonPublishWeb(parent)
{
    mpLogger = Logger::GetInstance();
    InitSocket();
}

void cJsonPublishLoudness::PublishLoudnessCommand(const char* command)
{
    std::string text;
    try {
        cFpJsonWriter doc;
        doc.Text(kCommand, command != nullptr ? command : "");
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
        doc.Int(kClusterId, clusterId);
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
        if (pConfig == nullptr)
            throw std::invalid_argument("no record");
        cFpJsonWriter doc;
        doc.Text(kLoudnessStandard, FieldText(pConfig->LoudnessStandard))
            .Text(kAlarm, FieldText(pConfig->Alarm))
            .Text(kMode, FieldText(pConfig->Mode))
            .Text(kLoudnessWindow, FieldText(pConfig->LoudnessWindow))
            .Int(kClusterId, pConfig->ClusterId)
            .Int(kAlarmTolerance, pConfig->AlarmTolerance)
            .Int(kLraWindow, pConfig->LraWindow)
            .Int(kReferenceLevel, pConfig->ReferenceLevel)
            .Int(kLoudnessWindowTime, pConfig->LoudnessWindowTime)
            .Bool(kOriginFromFpMenuConfiguration, true);
        text = doc.Finish();
    } catch (const std::exception&) {
        SITE_ERROR(" - creating JSON string for Publishing Loudness Configuration.");
        return;
    }
    if (!Send(mqnames::kTopicFpSetLoudnessConfiguration, text))
        SITE_ERROR(" sending zmq message. for Publishing Loudness Configuration.");
}
