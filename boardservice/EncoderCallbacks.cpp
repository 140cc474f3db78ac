/*
 * Routes an encoder event to the balance or the volume object by the topic the event carries. Both
 * objects are looked up through Existing, and an event whose object is null is dropped. The topic
 * decides alone, so one function pair can serve all encoders.
 */
#include "boardservice/EncoderCallbacks.h"

#include "boardservice/Balance.h"
#include "boardservice/Volume.h"

#include "MqNames.h"

#include <strings.h>

namespace rackd {

namespace {

// Same size as cEncoder's topic buffer, so the compare reaches the terminator of the longest
// topic.
constexpr size_t kTopicRow = 128;

bool IsTopic(const char* topic, const char* knob) { return strncasecmp(topic, knob, kTopicRow) == 0; }

} // namespace

int OnEncoderReleased(const char* topic)
{
    if (topic == nullptr)
        return 0;
    if (IsTopic(topic, mqnames::kTopicHwmEncoderRightTop)) {
        if (cBalance* balance = cBalance::Existing())
            (void)balance->RequestBalance(cBalance::kCentre);
    } else if (IsTopic(topic, mqnames::kTopicHwmEncoderLeftTop)) {
        if (cVolume* volume = cVolume::Existing())
            volume->OnKnobPressed();
    }
    return 0;
}

int OnEncoderTurned(const char* topic)
{
    if (topic == nullptr)
        return 0;
    if (IsTopic(topic, mqnames::kTopicHwmEncoderRightTop)) {
        if (cBalance* balance = cBalance::Existing())
            balance->OnKnobTurned();
    } else if (IsTopic(topic, mqnames::kTopicHwmEncoderLeftTop)) {
        if (cVolume* volume = cVolume::Existing())
            volume->OnKnobTurned();
    }
    return 0;
}

} // namespace rackd
