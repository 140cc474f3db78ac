/*
 * Copies the fields of two kinds of JSON message into plain integers and flags, and refuses a text
 * without an object at its root before it changes any output. The encoder reader collects a new
 * state first and then decides whether to hand it over, while the headphone reader writes straight
 * into its members.
 */
#include "JsonParseHwmMessages.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqEncoderState.h"
#include "MqHeadPhoneStatus.h"


cJsonParseRotaryEncoder::cJsonParseRotaryEncoder(void* /*owner*/)
{
}

int cJsonParseRotaryEncoder::ParseRotaryEncodeData(const char* text, RotaryEncEvent_t* event)
{
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, text)) {
        controljson::PrintFailure(
            "Rotary Encoder json string did not contain a valid Json Object.");
        return -1;
    }
    RotaryEncEvent_t state = {};
    controljson::ReadInt16Bits(doc, mqencoder::kSwitchChange, state.SwitchChange);
    controljson::ReadInt16Bits(doc, mqencoder::kSwitchAbsolute, state.SwitchAbsolute);
    controljson::ReadInt16Bits(doc, mqencoder::kCountAbsolute, state.CountAbsolute);
    controljson::ReadInt16Bits(doc, mqencoder::kCountChange, state.CountChange);
    // A null event is accepted: the message is still checked and 1 returned.
    if (event != nullptr && (state.SwitchChange != mqencoder::kSwitchNone || state.CountChange != 0))
        *event = state;
    return 1;
}

int cHeadPhoneDetectionStatus::ParseStatus(const char* text)
{
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, text))
        return 0;
    jsonhelpers::ReadBool(doc, mqheadphone::kIsHeadPhonePlugged, mbIsHeadPhonePlugged);
    jsonhelpers::ReadInt(doc, mqheadphone::kSpeakerMute, miSpeakerMute);
    return 1;
}
