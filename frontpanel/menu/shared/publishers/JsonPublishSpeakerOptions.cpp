#include "JsonPublishSpeakerOptions.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "ServerRecords.h"
#include "UnitRecords.h"

#include <exception>

cJsonPublishSpeakerOptions::cJsonPublishSpeakerOptions(QObject* parent)
    : cJsonPublishWeb(parent)
{
    InitSocket();
}

void cJsonPublishSpeakerOptions::PublishSpeakerOptions(const ToneControl_s* pTone)
{
    std::string text;
    try {
        if (pTone == nullptr)
            throw std::invalid_argument("no record");
        cFpJsonWriter doc;
        doc.Int("TrebleDb", pTone->TrebleDb)
            .Int("BassDb", pTone->BassDb)
            .Int("DelayMs", pTone->DelayMs)
            .Int("VolumeReference", pTone->VolumeReference)
            .Int("AlwaysOn", pTone->AlwaysOn)
            .Bool("LowCutOn", pTone->LowCutOn != 0)
            .Bool("Save", pTone->Save != 0)
            .Bool("OriginFromFp", pTone->OriginFromFp != 0)
            .Text("SpeakerMute", FieldText(pTone->SpeakerMute));
        text = doc.Finish();
    } catch (const std::exception&) {
        FpZuzError("Setting Speaker Options.\n");
        return;
    }
    if (!Send(mqnames::kTopicFpReqSpeakerOptions, text))
        FpZuzError("Sending Speaker Options message.\n");
}

void cJsonPublishSpeakerOptions::PublishAnalogReference(const AnalogReference_s* pReference)
{
    std::string text;
    try {
        if (pReference == nullptr)
            throw std::invalid_argument("no record");
        cFpJsonWriter doc;
        doc.BeginObject("ReferenceLevel")
            .Int("Analog", pReference->Analog)
            .Int("Digital", pReference->Digital)
            .EndObject()
            .Bool("OriginFromFp", true);
        text = doc.Finish();
    } catch (const std::exception&) {
        FpZuzError("Setting Analog Reference Level Configuration.\n");
        return;
    }
    if (!Send(mqnames::kTopicFpAnalogReference, text))
        FpZuzError("Sending Analog Reference Level Configuration message.\n");
}
