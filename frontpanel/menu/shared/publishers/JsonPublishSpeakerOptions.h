#pragma once
// Requests of the speaker and output pages to the application server:
// "FpReqSpeakerOptions" (the whole tone record) and "FpAnalogReference"
// ({"ReferenceLevel":{"Analog","Digital"},"OriginFromFp":true}). Failures
// are lines on standard output ("ZUZ ERROR : ..."). GUI thread only.

#include "JsonPublishWeb.h"

struct AnalogReference_s;
struct ToneControl_s;

class cJsonPublishSpeakerOptions : public cJsonPublishWeb
{
    Q_OBJECT

public:
    explicit cJsonPublishSpeakerOptions(QObject* parent = nullptr);

    void PublishSpeakerOptions(const ToneControl_s* pTone);
    void PublishAnalogReference(const AnalogReference_s* pReference);
};
