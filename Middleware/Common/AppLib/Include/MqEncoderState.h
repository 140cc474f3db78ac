#pragma once
// The encoder-state message: one JSON document on "HwmEncoderState_<position>"
// (MqNames.h, kTopicHwmEncoder*) each time one of the front panel's four
// rotary encoders turns or its push switch changes. Rackd writes it; the
// front panels read it (cJsonParseRotaryEncoder) and act on the switch codes
// below.

#include <cstdint>

namespace mqencoder {

// The document's keys: the rotation count and its change since the last
// message, the push switch's state and the state it entered since the last
// message (SwitchChange: kSwitchNone when it stayed), the presses and
// releases counted, and the encoder's number.
constexpr const char* kCountAbsolute = "CountAbsolute";
constexpr const char* kCountChange = "CountChange";
constexpr const char* kSwitchAbsolute = "SwitchAbsolute";
constexpr const char* kSwitchChange = "SwitchChange";
constexpr const char* kPressedCount = "PressedCount";
constexpr const char* kReleasedCount = "ReleasedCount";
constexpr const char* kRotaryNo = "RotaryNo";

// The push switch's codes (SwitchAbsolute, SwitchChange).
constexpr int16_t kSwitchNone = 1; // SwitchChange only: the switch stayed as it was
constexpr int16_t kSwitchPressed = 2;
constexpr int16_t kSwitchHeld = 3; // pressed for the hold time
constexpr int16_t kSwitchReleased = 4;

} // namespace mqencoder
