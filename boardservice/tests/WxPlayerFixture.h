#pragma once
// The player's recall routing and Dolby operations on the simulated main
// board: the dispatcher fixture (real preset parsing into the request state,
// a recording state sink) with the player, its hardware revision and a
// preset written from a short list of meters.

#include "DispatcherFixture.h"
#include "WxPlayerTestAccess.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "OutputMixerSet.h"

#include <string>
#include <vector>


// One meter of a test preset.
struct TestMeter_t {
    const char* type;      // "SDI", "AES", "MADI", "Dolby", "TOSLINK", "Internal"
    const char* connector; // "BNC", "SFP", "Optical", "HD15", "DolbyDecoder", ...
    int cage;
    int input;
    int channel;
    int delayMs = 0;
    int volumeDb = 0;
    const char* speaker = nullptr; // "Left", "Right", ...; none: the preset's default
};

class cWxPlayerFixture : public cDispatcherFixture
{
protected:
    void SetUp() override
    {
        cDispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        HwRevision() = 0;
        mpPlayer = rackd::cWxPlayer::GetInstance();
        ASSERT_NE(mpPlayer, nullptr);
    }

    rackd::WxPlayerTestAccess Player() { return rackd::WxPlayerTestAccess{*mpPlayer}; }

    // A preset of the given meters (meter m = entry m - 1), no clusters
    // beyond one "Main" on meters 1 to clusterMeters (none at all with 0),
    // and the extra sections given.
    static std::string MetersPreset(int count, const std::vector<TestMeter_t>& meters, const std::string& extra = "",
                                    int clusterMeters = 2)
    {
        std::string set;
        for (size_t i = 0; i < meters.size(); ++i) {
            const TestMeter_t& m = meters[i];
            set += std::string(i > 0 ? "," : "") + "\"" + std::to_string(i + 1) + "\":{\"VolumeDb\":" +
                   std::to_string(m.volumeDb) + ",\"DelayMs\":" + std::to_string(m.delayMs) +
                   (m.speaker != nullptr ? std::string(",\"Speaker\":\"") + m.speaker + "\"" : std::string()) +
                   ",\"Source\":{\"Channel\":" + std::to_string(m.channel) + ",\"ConnectorType\":\"" + m.connector +
                   "\",\"Cage\":" + std::to_string(m.cage) + ",\"Slot\":0,\"InputNo\":" + std::to_string(m.input) +
                   ",\"Type\":\"" + m.type + "\"}}";
        }
        const std::string clusters =
            clusterMeters == 0 ? std::string()
                               : "{\"FirstMeter\":1,\"NumberOfMeters\":" + std::to_string(clusterMeters) +
                                     ",\"MuteOnPresetRecall\":false,\"Type\":\"Stereo\",\"Name\":\"Main\"}";
        return "{\"Count\":" + std::to_string(count) + ",\"Clusters\":[" + clusters + "],\"MeterSet\":{" + set +
               "},\"SystemClockSource\":{}" + (extra.empty() ? "" : "," + extra) + "}";
    }

    void Recall(const std::vector<TestMeter_t>& meters, const std::string& extra = "", int clusterMeters = 2)
    {
        ASSERT_EQ(Dispatch("AppPresetConfiguration", MetersPreset(++miCount, meters, extra, clusterMeters)), 0);
        ASSERT_EQ(mpRequests->mPreset.GetCount(), miCount) << "the preset was refused";
    }
    void RecallIoMatrix(const std::vector<TestMeter_t>& meters)
    {
        ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", MetersPreset(++miCount, meters)), 0);
        ASSERT_EQ(rackd::cIoMatrix::Existing()->Probe(1)->GetCount(), miCount) << "the matrix was refused";
    }

    // Logic channel (register map 97..100, one byte per logic meter 0..15)
    // that the route matrix gives logic meter n.
    uint32_t RouteChannel(int n) { return (Reg(97 + n / 4) >> (8 * (n % 4))) & 0xFFu; }
    // The logic channel the matrix holds for logic meter n (0..79).
    static int MatrixChannel(int n) { return cFpgaMatrix::GetInstance()->miChannel[n]; }
    static uint32_t TableEntry(int table, int meter) { return cFpgaMeters::GetInstance()->muSlotEnabled[table][meter]; }

    rackd::cWxPlayer* mpPlayer = nullptr;
    int miCount = 0;
};
