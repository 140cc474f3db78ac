#pragma once
// One front-panel rotary encoder with its push switch. The logic counts the
// rotation (a signed 16-bit position) and the switch presses and releases
// (two 16-bit counters); Process, called every 10 ms by the encoder set,
// turns the counters into a rotation change and a released / pressed / held
// switch state, publishes each change as the encoder's "HwmEncoderState_*"
// document to the state sink and calls the release and rotation callbacks.
//
// A read that fails skips its part of the step: no press or turn is made up
// from a failed read.
//
// Reactor thread only, no locking. Owned by cEncoderSet.

#include "LogSite.h"
#include "MqEncoderState.h"
#include "Timer.h"

#include <cstdint>

class cFpgaMisc;

namespace rackd {

class cEncoder
{
public:
    // Switch states (SwitchAbsolute / SwitchChange), as the message carries
    // them.
    static constexpr int kSwitchNone = mqencoder::kSwitchNone;
    static constexpr int kSwitchPressed = mqencoder::kSwitchPressed;
    static constexpr int kSwitchHeld = mqencoder::kSwitchHeld;
    static constexpr int kSwitchReleased = mqencoder::kSwitchReleased;
    static constexpr uint32_t kHoldMs = 1000;
    static constexpr int kLevelPressed = 0;
    static constexpr int kLevelReleased = 1;
    static constexpr int kLevelUnknown = 255; // no press or release counted yet

    // Called with the encoder's topic; the result is not used.
    using Callback = int (*)(const char* topic);

    // index 0..3 (the logic's encoder number), topic at most 127 characters.
    cEncoder(uint8_t index, const char* topic);
    cEncoder(const cEncoder&) = delete;
    cEncoder& operator=(const cEncoder&) = delete;

    // The 10 ms step: ProcessSwitch, then ProcessCount.
    void Process();
    void ProcessSwitch();
    void ProcessCount();
    // Sends the encoder's document; afterwards CountChange is 0 and
    // SwitchChange 1, so a message carries at most one of each.
    void PublishState();

    void SetReleaseCallback(Callback callback) { mpReleased = callback; }
    void SetRotationCallback(Callback callback) { mpTurned = callback; }

    const char* GetTopic() const { return mcTopic; }
    uint8_t GetIndex() const { return muIndex; }
    int GetSwitchState() const { return miSwitchState; }
    int GetSwitchLevel() const { return miSwitchLevel; }
    int GetRotaryCount() const { return miRotaryCount; }

    SITE_LOG_MEMBERS

private:
    // Updates the switch level from the press and release counters; false
    // when the counters could not be read.
    bool ReadSwitch();
    void Pressed();
    void Held();
    void Released();

    int32_t miSwitchState = kSwitchReleased;
    int32_t miSwitchChange = kSwitchNone;
    int32_t miRotaryCount = 0;
    int8_t miCountChange = 0;
    cTimer mHoldTimer;
    cFpgaMisc* mpFpgaMisc = nullptr;
    bool mbCountsValid = false;
    bool mbCountValid = false;
    int32_t miPressedCount = 0;
    int32_t miReleasedCount = 0;
    uint8_t muIndex = 0;
    int32_t miSwitchLevel = kLevelUnknown;
    Callback mpReleased = nullptr;
    Callback mpTurned = nullptr;
    char mcTopic[128] = {};
};

} // namespace rackd
