// Speaker assignment and user mutes on the simulated board: the speakers'
// routing entries and mixer gains per assignment, meter gains reaching the
// outputs that take the meter (AoIP channels found under routing keys
// 17..20), the amplifier and the solo outputs muted exactly while every
// meter is muted, and the meter-input mutes of the solo outputs.

#include "DispatcherFixture.h"
#include "FpgaGain.h"
#include "OutputMixerSet.h"

#include <string>

namespace {

using rackd::cSpeakersMute;

// Speakers: left takes meters 1 and 2, right takes meter 2; AoIP pair 1
// (keys 17, 18) takes meter 3 with volume control; AES pair 1 follows the
// meter mutes (solo mute) and takes meter 1.
const char* kRouting = R"("AudioOutputRouting":{"0":{
    "6.35mm":{"SpeakerHeadphone":{"Pairs":[{"Pair":1,"VolumeControl":true,"OutputChannels":[
        {"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1,2]},{"OutputTrimDb":0,"Speaker":"Right","MeterSources":[2]}]}]}},
    "RJ-45":{"AoIP":{"Pairs":[{"Pair":9,"VolumeControl":true,"OutputChannels":[
        {"OutputTrimDb":0,"Speaker":"Left","MeterSources":[3]},{"OutputTrimDb":0,"Speaker":"Right","MeterSources":[4]}]}]}},
    "HD15":{"AES":{"Pairs":[{"Pair":1,"SoloMute":true,"OutputChannels":[
        {"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1]},{"OutputTrimDb":0,"Speaker":"Right","MeterSources":[2]}]}]}}}})";

class SpeakersMuteTest : public cDispatcherFixture
{
protected:
    void SetUp() override
    {
        cDispatcherFixture::SetUp();
        if (HasFatalFailure())
            return;
        mpMute = cSpeakersMute::Existing();
        ASSERT_NE(mpMute, nullptr);
        mpMixers = cOutputMixerSet::GetInstance();
        ASSERT_NE(mpMixers, nullptr);
        ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(1, "", kRouting)), 0); // meter m at -m dB
        mpPreset = &mpRequests->mPreset;
        ASSERT_NE(Speaker(1), nullptr) << "routing parsed";
    }
    std::shared_ptr<cAudChannelOutputRouting> Speaker(int channel)
    {
        return mpPreset->GetAudChannelRouting(0, SIOCT_6_35mm, SOT_SPEAKERS, channel);
    }
    // The gain word's gain bits of mixer `mixer`, input `input`.
    uint32_t MixerGain(int mixer, int input) { return Logic().mixer[16 * mixer + input] & 0xFFFFu; }

    cSpeakersMute* mpMute = nullptr;
    cOutputMixerSet* mpMixers = nullptr;
    cPresetParser* mpPreset = nullptr;
};

struct Assignment_t {
    int meter;
    int assignment;
    MeterSources_t left, right;
    double leftDb, rightDb; // NAN: not written
};

TEST_F(SpeakersMuteTest, AssignmentMovesTheMeterBetweenSpeakersAndSetsTheirGains)
{
    const double none = -1000.0;
    const Assignment_t rows[] = {
        // Meter 1 (index 0) at -1 dB goes right only: left gets -70 dB.
        {0, OPA_RIGHT, {2}, {1, 2}, -70.0, -1.0},
        {0, OPA_LEFT, {1, 2}, {2}, -1.0, -70.0},
        {1, OPA_BOTH, {1, 2}, {2}, -2.0, -2.0},
        {0, OPA_NONE, {1, 2}, {2}, none, none},
        // Meter 5 feeds neither speaker: nothing changes, no gain written.
        {4, OPA_BOTH, {1, 2}, {2}, none, none},
    };
    for (const Assignment_t& r : rows) {
        SCOPED_TRACE(std::to_string(r.meter) + " -> " + std::to_string(r.assignment));
        Mark();
        mpMute->ApplySpeakerAssignment(r.meter, r.assignment, *mpPreset);
        EXPECT_EQ(Speaker(1)->GetMeterSources(), r.left);
        EXPECT_EQ(Speaker(2)->GetMeterSources(), r.right);
        if (r.leftDb == none) {
            EXPECT_TRUE(Writes().empty());
            continue;
        }
        EXPECT_EQ(MixerGain(0, r.meter), FpgaGainFromDb(r.leftDb) & 0xFFFFu) << "Spkr L";
        EXPECT_EQ(MixerGain(1, r.meter), FpgaGainFromDb(r.rightDb) & 0xFFFFu) << "Spkr R";
    }
}

TEST_F(SpeakersMuteTest, MeterGainReachesEveryOutputThatTakesTheMeterWithVolumeControl)
{
    mpMute->SetMeterState(2, false, AST_SPEAKER_LEFT);
    mpMute->SetMeterGain(2, -12, *mpPreset);
    EXPECT_EQ(mpPreset->GetVolumeDb(2, 0), -12);
    // AoIP channel 1 (routing key 17) takes meter 3: mixer "AOIP 0".
    EXPECT_EQ(MixerGain(12, 2), FpgaGainFromDb(-12.0) & 0xFFFFu);
    EXPECT_EQ(MixerGain(13, 2), 0u) << "AoIP channel 2 takes meter 4";
    EXPECT_EQ(MixerGain(2, 2), 0u) << "AES has no volume control";

    // A muted meter keeps its gain; so does a gain equal to its volume.
    mpMute->SetMeterState(3, true, AST_SPEAKER_RIGHT);
    Mark();
    mpMute->SetMeterGain(3, -30, *mpPreset);
    EXPECT_EQ(mpPreset->GetVolumeDb(3, 0), -4);
    mpMute->SetMeterGain(2, -12, *mpPreset);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(SpeakersMuteTest, AmplifierAndSoloOutputsMutedExactlyWhileEveryMeterIsMuted)
{
    cAmpClientInterface* amp = cAmpClientInterface::GetInstance();
    ASSERT_NE(amp, nullptr);
    ASSERT_EQ(mpMixers->SetSoloMute(SIOCT_HD15, SOT_AES, 1, true), 0); // as the player takes it from the routing
    for (int m = 0; m < 16; ++m)
        mpMute->SetMeterState(m, true, AST_NONE);
    mpMute->Apply(*mpPreset);
    EXPECT_TRUE(amp->IsMuted());
    EXPECT_TRUE(mpMixers->IsMuted(SOT_AES, 1)) << "solo output";
    EXPECT_FALSE(mpMixers->IsMuted(SOT_AOIP, 1));

    mpMute->SetMeterState(7, false, AST_NONE);
    mpMute->Apply(*mpPreset);
    EXPECT_FALSE(amp->IsMuted());
    EXPECT_FALSE(mpMixers->IsMuted(SOT_AES, 1));

    mpMute->SetMeterState(7, true, AST_NONE);
    mpMute->Apply(*mpPreset);
    EXPECT_TRUE(amp->IsMuted());
}

TEST_F(SpeakersMuteTest, MutedMetersAreSilencedOnTheSoloOutputsOnly)
{
    // AES 1 (solo mute) takes meter 1 at 0 dB, the AoIP output too.
    ASSERT_EQ(mpMixers->SetSoloMute(SIOCT_HD15, SOT_AES, 1, true), 0);
    ASSERT_EQ(mpMixers->SetGainNow(SIOCT_HD15, SOT_AES, 1, 0.0, 0), 0);
    ASSERT_EQ(mpMixers->SetGainNow(SIOCT_RJ45, SOT_AOIP, 1, 0.0, 0), 0);
    for (int m = 0; m < 16; ++m)
        mpMute->SetMeterState(m, m == 0, AST_NONE);
    EXPECT_EQ(mpMute->ApplyUserMutes(*mpPreset), 0);
    EXPECT_EQ(MixerGain(2, 0), 0u) << "AES 1's input 0 silenced";
    EXPECT_EQ(MixerGain(12, 0), FpgaGainFromDb(0.0) & 0xFFFFu) << "AoIP untouched";
    mpMute->SetMeterState(0, false, AST_NONE);
    EXPECT_EQ(mpMute->ApplyUserMutes(*mpPreset), 0);
    EXPECT_EQ(MixerGain(2, 0), FpgaGainFromDb(0.0) & 0xFFFFu) << "restored";
}

} // namespace
