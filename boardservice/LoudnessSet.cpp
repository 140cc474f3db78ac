#include "boardservice/LoudnessSet.h"

#include "MqNames.h"

#include <algorithm>
#include <cstdio>

namespace rackd {

void cLoudnessSet::SetIndex(uint32_t index)
{
    muSetIndex = index;
    if (index == 0)
        std::snprintf(msDspTopic, sizeof msDspTopic, "%s", mqnames::kTopicLoudnessDspData);
    else
        std::snprintf(msDspTopic, sizeof msDspTopic, mqnames::kIomxTopicFormat, mqnames::kTopicLoudnessDspData,
                      static_cast<int>(index));
}

void cLoudnessSet::Reset()
{
    muState = 0;
    cLuCmd::Reset();
    Clear();
}

void cLoudnessSet::Clear()
{
    mbValid = false;
    SetClusterId(0);
    std::fill(std::begin(miMeterChannel), std::end(miMeterChannel), 0);
    std::fill(std::begin(miMeterCluster), std::end(miMeterCluster), 0);
    std::fill(std::begin(miMeterSpeaker), std::end(miMeterSpeaker), 0);
}

} // namespace rackd
