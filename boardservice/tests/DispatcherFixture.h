#pragma once
// The simulated main board with the hardware manager's dispatcher: the panel
// fixture (recording state sink, panel objects) with the dispatcher and the
// request state it records requests in, both new in each test (as is the
// clock request: the registry is emptied around each test).

#include "PanelFixture.h"
#include "boardservice/AesTermination.h"
#include "boardservice/DolbyDetect.h"
#include "boardservice/HwVersionInfo.h"
#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/JsonParser.h"
#include "boardservice/Loudness.h"
#include "boardservice/MeterDataPublisher.h"
#include "boardservice/PhaseMeters.h"
#include "boardservice/SpeakersMute.h"
#include "boardservice/StreamHandler.h"
#include "boardservice/WxPlayer.h"
#include "ClockSourceRequest.h"
#include "LogRate.h"
#include "SysAudioClock.h"

#include <string>

class cDispatcherFixture : public cPanelFixture
{
protected:
    void SetUp() override
    {
        cPanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        mpParser = rackd::cJsonParser::GetInstance();
        ASSERT_NE(mpParser, nullptr);
        mpRequests = rackd::cHwmRequestState::Existing();
        ASSERT_NE(mpRequests, nullptr);
    }

    // One 100 ms pass of the reactor: the player's steps, then the clock's.
    void StepReactor(rackd::cWxPlayer* player, cSysAudioClock* clock)
    {
        player->ProcessPreset();
        player->ProcessIoMatrix();
        clock->Process();
        mClock.Advance(100000000u);
    }

    // One message, its refusal logged whatever came before it: the log's
    // rate (LogRate.h) starts afresh, so the tests count one line per
    // document.
    static int Dispatch(const std::string& topic, const std::string& text)
    {
        cLogRates::DeleteInstance();
        return rackd::cJsonParser::ParseMessage(topic.c_str(), text.c_str());
    }

    // A 16-meter preset: meters 1-2 in cluster "Main" (not muted on recall),
    // 3-4 in "Surround" (muted on recall), 5-16 without a cluster; meter m's
    // volume is -m dB; speakers Left, Right, Center, LowFrequencyEffects, then
    // none; the clock as given ("" leaves it out).
    static std::string Preset(int count, const std::string& clock, const std::string& extra = "")
    {
        static const char* const kSpeakers[] = {"Left", "Right", "Center", "LowFrequencyEffects"};
        std::string meters;
        for (int m = 1; m <= 16; ++m) {
            meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) + "\":{\"VolumeDb\":" +
                      std::to_string(-m) + (m <= 4 ? std::string(",\"Speaker\":\"") + kSpeakers[m - 1] + "\"" : "") +
                      ",\"Source\":{\"Channel\":" + std::to_string(m) +
                      ",\"ConnectorType\":\"BNC\",\"Cage\":1,\"Slot\":0,\"InputNo\":1,\"Type\":\"SDI\"}}";
        }
        return "{\"Count\":" + std::to_string(count) +
               ",\"Clusters\":[{\"FirstMeter\":1,\"NumberOfMeters\":2,\"MuteOnPresetRecall\":false,\"Type\":"
               "\"Stereo\",\"Name\":\"Main\"},{\"FirstMeter\":3,\"NumberOfMeters\":2,\"MuteOnPresetRecall\":true,"
               "\"Type\":\"Stereo\",\"Name\":\"Surround\"}],\"MeterSet\":{" +
               meters + "},\"SystemClockSource\":{" + clock + "}" + (extra.empty() ? "" : "," + extra) + "}";
    }

    rackd::cJsonParser* mpParser = nullptr;
    rackd::cHwmRequestState* mpRequests = nullptr;
};
