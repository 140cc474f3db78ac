#pragma once
// The simulated main board for the panel controls (volume, balance,
// encoders, LEDs, backlight, audio-output settings): the service fixture
// with a recording state sink standing in for the states publisher.

#include "RecordingStateSink.h"
#include "ServiceFixture.h"
#include "boardservice/Balance.h"
#include "boardservice/EncoderSet.h"
#include "boardservice/LcdManagement.h"
#include "boardservice/LedController.h"
#include "boardservice/Volume.h"

#include <memory>
#include <string>
#include <vector>

class cPanelFixture : public cServiceFixture
{
protected:
    static constexpr uint32_t kMapVolume = 90;
    static constexpr uint32_t kMapBalance = 91;
    static constexpr uint32_t kStrobe = 0x80000000u;

    void SetUp() override
    {
        cServiceFixture::SetUp();
        mpSink = std::make_unique<cRecordingStateSink>();
    }

    // The documents of one topic published since the last Take, in order.
    std::vector<std::string> Published(const std::string& topic)
    {
        std::vector<std::string> out;
        for (const auto& [t, json] : mpSink->Take())
            if (t == topic)
                out.push_back(json);
        return out;
    }

    // The levels (bits 16-25) the logic was asked for on map since the last
    // Mark, one per raised strobe; fails when a raised strobe is not
    // lowered by the next write with the same level.
    std::vector<uint32_t> LevelRequests(uint32_t map)
    {
        std::vector<uint32_t> levels;
        std::vector<RegAccess_t> writes;
        for (const RegAccess_t& w : Writes())
            if (w.map == map)
                writes.push_back(w);
        for (size_t i = 0; i < writes.size(); ++i) {
            if ((writes[i].value & kStrobe) == 0)
                continue;
            const uint32_t level = (writes[i].value >> 16) & 0x3FFu;
            levels.push_back(level);
            const bool lowered = i + 1 < writes.size() && (writes[i + 1].value & kStrobe) == 0 &&
                                 ((writes[i + 1].value >> 16) & 0x3FFu) == level;
            EXPECT_TRUE(lowered) << "strobe of level " << level << " left raised";
        }
        return levels;
    }

    // Outlives the reset after the test: the objects that publish into it
    // go first.
    std::unique_ptr<cRecordingStateSink> mpSink;
};
