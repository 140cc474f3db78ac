#pragma once
// Parsers of the hardware manager's front-panel state messages: the rotary
// encoders ("HwmEncoderState_<position>") and the headphone socket
// ("HwmHeadPhoneStatus"). Neither logs through the Logger nor throws.

#include "MqEncoderState.h"

#include <cstdint>

// One rotary-encoder state as the front-panel pages receive it; the switch
// fields hold the message's codes (mqencoder::kSwitch*).
struct RotaryEncEvent_t
{
    int16_t CountAbsolute;  // the encoder's position counter
    int16_t CountChange;    // signed steps since the previous state
    int16_t SwitchChange;   // change of the push switch
    int16_t SwitchAbsolute; // state of the push switch
};

// The headphone state handed to the pages.
struct HwHeadPhoneStatus_t
{
    uint8_t IsHeadPhonePlugged;
    int32_t SpeakerMute;
};

class cJsonParseRotaryEncoder
{
public:
    explicit cJsonParseRotaryEncoder(void* owner = nullptr);

    // Returns 1 for a JSON object and -1 otherwise (null, invalid JSON or a
    // root of another kind, with a console line on standard output; the event
    // is then untouched). Each key takes a JSON integer of the int32 range
    // as its low 16 bits; absent or of another type it counts as 0. A state
    // that reports only switch change 1 without a count change leaves the
    // event as it was; any other state writes all four fields.
    int ParseRotaryEncodeData(const char* text, RotaryEncEvent_t* event);
};

class cHeadPhoneDetectionStatus
{
public:
    // Returns 1 for a JSON object and 0 for a null text, invalid JSON or a
    // root of another kind. "IsHeadPhonePlugged" (bool) and "SpeakerMute"
    // (int32 integer) are taken only with their type; otherwise the member
    // keeps its value.
    int ParseStatus(const char* text);

    bool mbIsHeadPhonePlugged = false;
    int32_t miSpeakerMute = 3;
};
