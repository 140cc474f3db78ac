/*
 * Polls one rotary encoder with its push switch and publishes each change under the encoder's
 * topic. Process handles the switch first: ReadSwitch turns the press and release counts into a
 * level, and ProcessSwitch moves between released, pressed and held on that level and the hold
 * timer. ProcessCount then turns the position into a signed step. Switch and rotation share one
 * message, so a press and a turn in the same poll send two.
 */
#include "boardservice/Encoder.h"

#include "FpgaMisc.h"
#include "StateSink.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <exception>

namespace rackd {

Logger* cEncoder::mpLogger = nullptr;
LogLevel_e cEncoder::mLogLevel = MsgLevel_Info;

cEncoder::cEncoder(uint8_t index, const char* topic) : mpFpgaMisc(cFpgaMisc::GetInstance()), muIndex(index)
{
    mpLogger = Logger::GetInstance();
    mHoldTimer.SetTimeout(kHoldMs); // stopped until a press
    // A null topic becomes an empty string, and snprintf cuts an overlong one to fit and still
    // terminates it.
    std::snprintf(mcTopic, sizeof mcTopic, "%s", topic != nullptr ? topic : "");
}

void cEncoder::Process()
{
    ProcessSwitch();
    ProcessCount();
}

bool cEncoder::ReadSwitch()
{
    uint16_t presses = 0;
    int releases = -1; // stays -1 when the read fails
    if (mpFpgaMisc == nullptr)
        return false;
    (void)mpFpgaMisc->ReadEncoderCounts(muIndex, &presses, &releases);
    if (releases < 0)
        return false;
    // The first good read only sets the baseline, so presses counted before this object existed
    // raise no event.
    if (!mbCountsValid) {
        miPressedCount = presses;
        miReleasedCount = releases;
        mbCountsValid = true;
        return true;
    }
    // A press and a release between two polls read as released: no press event.
    const bool pressed = presses != miPressedCount;
    // Testing for a difference rather than an increase means a press count wrapping from 65535 to
    // 0 is still seen as a press.
    const bool released = releases != miReleasedCount;
    if (pressed) {
        miPressedCount = presses;
        miSwitchLevel = kLevelPressed;
    }
    if (released) {
        miReleasedCount = releases;
        miSwitchLevel = kLevelReleased;
    }
    return true;
}

void cEncoder::ProcessSwitch()
{
    if (!ReadSwitch())
        return;
    // These states become released before the switch statement, so a press found in this same poll
    // is acted on at once.
    if (miSwitchState == 0 || miSwitchState == kSwitchNone || miSwitchState == 5)
        miSwitchState = kSwitchReleased;
    switch (miSwitchState) {
    case kSwitchReleased:
        if (miSwitchLevel == kLevelPressed)
            Pressed();
        break;
    case kSwitchPressed:
        // Release is tested before the timer, so a switch let go just as the time runs out is
        // reported as released, not held.
        if (miSwitchLevel != kLevelPressed)
            Released();
        else if (mHoldTimer.IsExpired())
            Held();
        break;
    case kSwitchHeld:
        if (miSwitchLevel == kLevelReleased)
            Released();
        break;
    default:
        break;
    }
}

void cEncoder::Pressed()
{
    miSwitchState = miSwitchChange = kSwitchPressed;
    mHoldTimer.Start();
    SITE_DEBUG("Rotary:%d: Switch pressed.\\n", int(muIndex));
    PublishState();
}

void cEncoder::Held()
{
    miSwitchState = miSwitchChange = kSwitchHeld;
    mHoldTimer.Start();
    SITE_DEBUG("Rotary:%d: Switch HELD.\\n", int(muIndex));
    PublishState();
}

void cEncoder::Released()
{
    miSwitchState = miSwitchChange = kSwitchReleased;
    mHoldTimer.Stop();
    SITE_DEBUG("Rotary:%d: Switch released.\\n", int(muIndex));
    // The callback runs before the release is published, whereas ProcessCount publishes a turn
    // first and then calls back.
    if (mpReleased != nullptr)
        (void)mpReleased(mcTopic);
    PublishState();
}

// Only the low byte of the difference counts. From 65535 to 0 the difference is -65535, whose low
// byte 0x01 reads as +1; from 10 to 8 it is 0xFE, read as -2.
void cEncoder::ProcessCount()
{
    int position = 0;
    if (mpFpgaMisc == nullptr || mpFpgaMisc->ReadEncoderPosition(muIndex, &position) != 0)
        return;
    // The first position is only a reference; without this the starting position would be reported
    // as a turn.
    if (!mbCountValid) {
        miRotaryCount = position;
        mbCountValid = true;
        return;
    }
    // The message carries the change as a signed byte: a wrap of the 16-bit
    // position reads as one step.
    miCountChange = int8_t(uint8_t(uint32_t(position - miRotaryCount) & 0xFFu));
    miRotaryCount = position;
    if (miCountChange == 0)
        return;
    PublishState();
    if (mpTurned != nullptr)
        (void)mpTurned(mcTopic);
}

void cEncoder::PublishState()
{
    try {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        w.StartObject();
        w.Key(mqencoder::kCountAbsolute);
        w.Int(miRotaryCount);
        w.Key(mqencoder::kCountChange);
        w.Int(miCountChange);
        w.Key(mqencoder::kSwitchAbsolute);
        w.Int(miSwitchState);
        w.Key(mqencoder::kSwitchChange);
        w.Int(miSwitchChange);
        w.Key(mqencoder::kPressedCount);
        w.Int(miPressedCount);
        w.Key(mqencoder::kReleasedCount);
        w.Int(miReleasedCount);
        w.Key(mqencoder::kRotaryNo);
        w.Uint(muIndex);
        w.EndObject();
        (void)cStateSink::Current().Publish(mcTopic, sb.GetString());
    } catch (const std::exception& e) {
        SITE_ERROR("Exception %s", e.what());
    }
    // Both change fields are cleared after every attempt, so a step or switch event is not
    // repeated in the next message.
    miCountChange = 0;
    miSwitchChange = kSwitchNone;
}

} // namespace rackd
