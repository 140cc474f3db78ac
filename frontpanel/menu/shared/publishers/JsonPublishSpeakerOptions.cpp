/*
 * Copies a settings record field by field into a JSON document and sends it on the request socket
 * of the base class. A null record is turned into an exception, so it ends in the same console
 * line as a failed build and nothing is sent. The records are only read, and no pointer to them is
 * kept after the call.
 */
#include "JsonPublishSpeakerOptions.h"

#include "FieldText.h"
#include "FpConsole.h"
#include "FpJsonWriter.h"
#include "MqNames.h"
#include "MqPanelDocuments.h"
#include "MqSpeakerOptions.h"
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
        // The byte flags become JSON booleans through the comparison with 0, so 1 and 2 both give
        // true. AlwaysOn is an int32_t and goes out as a number. The origin is taken from the
        // record here, unlike in PublishAnalogReference, so the caller decides it.
        doc.Int(mqspeaker::kTrebleDb, pTone->TrebleDb)
            .Int(mqspeaker::kBassDb, pTone->BassDb)
            .Int(mqspeaker::kDelayMs, pTone->DelayMs)
            .Int(mqspeaker::kVolumeReference, pTone->VolumeReference)
            .Int(mqspeaker::kAlwaysOn, pTone->AlwaysOn)
            .Bool(mqspeaker::kLowCutOn, pTone->LowCutOn != 0)
            .Bool(mqspeaker::kSave, pTone->Save != 0)
            .Bool(mqpanel::kOriginFromFp, pTone->OriginFromFp != 0)
            .Text(mqspeaker::kSpeakerMute, FieldText(pTone->SpeakerMute));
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
        // EndObject must come before the origin member: it closes "ReferenceLevel", so that the
        // origin lands at the top level of the document.
        doc.BeginObject(mqspeaker::kReferenceLevel)
            .Int(mqspeaker::kAnalog, pReference->Analog)
            .Int(mqspeaker::kDigital, pReference->Digital)
            .EndObject()
            .Bool(mqpanel::kOriginFromFp, true);
        text = doc.Finish();
    } catch (const std::exception&) {
        FpZuzError("Setting Analog Reference Level Configuration.\n");
        return;
    }
    if (!Send(mqnames::kTopicFpAnalogReference, text))
        FpZuzError("Sending Analog Reference Level Configuration message.\n");
}
