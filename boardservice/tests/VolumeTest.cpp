// The volume, dim and mute state machine on the simulated logic: each
// scenario reaches a start state, then gives the requests of one 100 ms step
// at a time (with what the logic reads back), and checks the levels the
// logic was asked for (each with its strobe raised, then lowered) and the
// "HwmVolume" documents of that step.

#include "PanelFixture.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"

#include <cstdio>

namespace {

using rackd::cVolume;

// The first six operations are requests made to the volume; kVolumeKnobTo instead moves the level
// in the simulated logic and then reports the turn.
enum VolumeOp_e { kVolume, kMuteOn, kMuteOff, kDimOn, kDimOff, kPress, kVolumeKnobTo };

// value is read for kVolume and kVolumeKnobTo; the other operations ignore it and keep the default
// 0.
struct Request_t {
    VolumeOp_e op;
    uint32_t value = 0;
};

// One step is its requests in order followed by a single Process(). Both lists are compared
// exactly, so an empty list asserts that nothing was written or published.
struct VolumeStep_t {
    std::vector<Request_t> requests;
    std::vector<uint32_t> levels;     // levels written to the logic in this step
    std::vector<std::string> volumes; // "HwmVolume" documents of this step
    bool failWrite = false;           // the logic refuses the next register write
};

struct VolumeScenario_t {
    const char* name;
    // With 0 SetScaleConf() is not called at all, so dimOnPress then has no effect either.
    uint32_t dimPercent; // of the scale configuration given first (0: none)
    bool dimOnPress;
    // Setup steps run like the checked ones, but what they write and publish is not compared.
    std::vector<std::vector<Request_t>> setup; // steps to the start state
    std::vector<VolumeStep_t> steps;
};

// The document as the panels read it: members in this order, compact.
std::string Doc(uint32_t value, uint32_t hundredths, bool mute, int dimCut)
{
    // The longest text these formats can give is 80 characters, so 128 leaves room and nothing is
    // cut off.
    char buf[128];
    std::snprintf(buf, sizeof buf, "{\"Value\":%u,\"ValueInPrcnt\":%u,\"Mute\":%s,\"DimCut\":%d}", value, hundredths,
                  mute ? "true" : "false", dimCut);
    return buf;
}

// ValueInPrcnt of the levels used below: level x 100 / 1023 in hundredths.
const std::string N600 = Doc(600, 5865, false, 0);
// 300 x 10000 / 1023 is 2932.55 and gives 2932: the fraction is dropped, not rounded.
const std::string N300 = Doc(300, 2932, false, 0);
// Differs from N300 in DimCut alone: 0 is normal, 1 dimmed, 2 silent.
const std::string D300 = Doc(300, 2932, false, 1);
// Mute and DimCut are separate members: silence by a mute request has Mute true, while Zero2 is
// the same silence with Mute false, as after turning the knob to zero.
const std::string Muted = Doc(0, 0, true, 2);
const std::string Zero2 = Doc(0, 0, false, 2);

// Start states.
const std::vector<std::vector<Request_t>> kSilent = {};
// The empty step at the end gives the state logic one more Process(), so that whatever the request
// leaves for the following step is done before the checked steps begin.
const std::vector<std::vector<Request_t>> kNormal600 = {{{kVolume, 600}}, {}};
// No scale configuration is given here, and the dim still takes 600 to 300, so the default dim is
// 50 percent.
const std::vector<std::vector<Request_t>> kDimmed300 = {{{kVolume, 600}}, {}, {{kDimOn}}, {}};
const std::vector<std::vector<Request_t>> kGpiMuted = {{{kVolume, 600}}, {}, {{kMuteOn}}, {}};

// Steps read as requests, levels, documents, then failWrite. A step with a single mute, dim or
// press request expects two documents, the state before and the state after it: muting from 600
// gives N600, then Muted. The dim level is the level times the percentage: 600 at 25 percent is
// 150, while 250 percent leaves 600 unwritten but still reports DimCut 1. Knob turns expect no
// written level, because the logic has already moved it.
const VolumeScenario_t kVolumeScenarios[] = {
    {"VolumeRequestFromSilenceIsWrittenAndPublishedAtOnce", 0, false, kSilent,
     {{{{kVolume, 600}}, {600}, {Doc(600, 5865, false, 2), N600}}, {{}, {}, {}}}},
    {"VolumeRequestEqualToTheLevelWritesNothingButEndsTheDim", 0, false, kDimmed300,
     {{{{kVolume, 300}}, {}, {N300}}}},
    {"MuteThenVolumeInOneStepVolumeWinsAndTheMuteLaterActsAsUnmute", 0, false, kNormal600,
     {{{{kMuteOn}, {kVolume, 300}}, {300}, {N600, N300, N300}}, {{}, {}, {N300}}}},
    {"GpiMuteFromNormal", 0, false, kNormal600, {{{{kMuteOn}}, {0}, {N600, Muted}}, {{}, {}, {}}}},
    {"GpiUnmuteRestoresTheLevel", 0, false, kGpiMuted, {{{{kMuteOff}}, {600}, {Muted, N600}}}},
    {"GpiUndimWhileGpiMutedRestoresTheLevel", 0, false, kGpiMuted, {{{{kDimOff}}, {600}, {Muted, N600}}}},
    {"GpiDimFromNormalHalvesTheLevel", 0, false, kNormal600, {{{{kDimOn}}, {300}, {N600, D300}}}},
    {"GpiDimWhileDimmedChangesNothing", 0, false, kDimmed300, {{{{kDimOn}}, {}, {D300, D300}}}},
    {"GpiUndimFromDimmedRestoresTheLevel", 0, false, kDimmed300, {{{{kDimOff}}, {600}, {D300, N600}}}},
    {"KnobPressTogglesMute", 0, false, kNormal600,
     {{{{kPress}}, {0}, {N600, Muted}}, {{{kPress}}, {600}, {Muted, N600}}}},
    {"KnobPressesRunTheDimCycle", 50, true, kNormal600,
     {{{{kPress}}, {300}, {N600, D300}},
      {{{kPress}}, {0}, {D300, Zero2}},
      {{{kPress}}, {300}, {Zero2, D300}},
      {{{kPress}}, {600}, {D300, N600}}}},
    {"KnobTurnedWhileMutedIsNormalAtTheNewLevel", 0, false, kGpiMuted,
     {{{{kVolumeKnobTo, 400}}, {}, {Doc(400, 3910, false, 0)}},
      {{}, {}, {Doc(400, 3910, false, 0)}},
      {{{kMuteOn}}, {0}, {Doc(400, 3910, false, 0), Muted}},
      {{{kMuteOff}}, {400}, {Muted, Doc(400, 3910, false, 0)}}}},
    {"KnobTurnedToZeroIsMutedWithoutMute", 0, false, kNormal600,
     {{{{kVolumeKnobTo, 0}}, {}, {Doc(0, 0, false, 0)}}, {{}, {}, {Zero2}}}},
    {"DimPercentOfTheScaleConfiguration", 25, false, kNormal600,
     {{{{kDimOn}}, {150}, {N600, Doc(150, 1466, false, 1)}}}},
    {"DimPercentAbove100NeverRaisesTheLevel", 250, false, kNormal600,
     {{{{kDimOn}}, {}, {N600, Doc(600, 5865, false, 1)}}}},
    {"VolumeAbove1023IsRefused", 0, false, kNormal600, {{{{kVolume, 1024}}, {}, {}}}},
    {"FailedWriteKeepsTheLevelAndTheNextMuteWrites", 0, false, kNormal600,
     {{{{kMuteOn}}, {}, {N600, Doc(600, 5865, false, 2)}, true},
      {{}, {}, {}},
      {{{kMuteOn}}, {0}, {Doc(600, 5865, false, 2), Muted}}}},
};

// Takes the simulated logic and the document sink from the panel fixture, and one table row as its
// parameter.
class VolumeScenarioTest : public cPanelFixture, public ::testing::WithParamInterface<VolumeScenario_t>
{
protected:
    // Hands over the requests of one step without running Process() between them, so that requests
    // meeting in the same step, such as a mute followed by a volume, are decided together. The
    // caller runs Process() afterwards.
    void Apply(cVolume& volume, const std::vector<Request_t>& requests)
    {
        for (const Request_t& r : requests) {
            switch (r.op) {
            // The result is dropped on purpose: a refused level such as 1024 shows in the step's
            // empty lists.
            case kVolume: (void)volume.RequestVolume(r.value); break;
            case kMuteOn: volume.RequestMute(true); break;
            case kMuteOff: volume.RequestMute(false); break;
            case kDimOn: volume.RequestDim(true); break;
            case kDimOff: volume.RequestDim(false); break;
            case kPress: volume.OnKnobPressed(); break;
            case kVolumeKnobTo:
                // The level has to change in the logic before OnKnobTurned() is called, since the
                // call carries no value and the new level can only be read back.
                Input({"knob", "volume", std::to_string(r.value)}); // the logic moves the level
                volume.OnKnobTurned();
                break;
            }
        }
    }
};

TEST_P(VolumeScenarioTest, LevelsAndDocumentsPerStep)
{
    const VolumeScenario_t& s = GetParam();
    cVolume* volume = cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    // Given before the setup, so that the setup already runs under this configuration and its
    // publication is gone before the first checked step.
    if (s.dimPercent != 0)
        volume->SetScaleConf(0, s.dimOnPress, s.dimPercent, 0);
    for (const auto& requests : s.setup) {
        Apply(*volume, requests);
        volume->Process();
    }
    // The steps share one volume, so each continues from the state the previous one left.
    for (size_t i = 0; i < s.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const VolumeStep_t& step = s.steps[i];
        // Mark() and Take() come before the requests: they leave behind the register writes and
        // documents of earlier steps, so the comparisons below see this step alone.
        Mark();
        mpSink->Take();
        // The count of 1 lets a single write fail. In the failed mute row the second mute
        // therefore gets through and writes 0.
        if (step.failWrite)
            Fault(kMapVolume, SimFault_Write, 1);
        Apply(*volume, step.requests);
        volume->Process();
        EXPECT_EQ(LevelRequests(kMapVolume), step.levels);
        EXPECT_EQ(Published("HwmVolume"), step.volumes);
    }
}

// The row name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Scenarios, VolumeScenarioTest, ::testing::ValuesIn(kVolumeScenarios),
                         [](const ::testing::TestParamInfo<VolumeScenario_t>& row) { return row.param.name; });

using VolumeTest = cPanelFixture;

TEST_F(VolumeTest, StartsSilentWithControlTypeOneAndVbassOff)
{
    // Marked before GetInstance(), because the level 0 expected below is written during that call.
    Mark();
    ASSERT_NE(cVolume::GetInstance(), nullptr);
    EXPECT_EQ(LevelRequests(kMapVolume), std::vector<uint32_t>{0});
    // Bit 30 of the volume register is the control type; the level sits in the low ten bits, hence
    // the mask 0x3FF further down.
    EXPECT_EQ(Reg(kMapVolume) & 0x40000000u, 0x40000000u); // control type bit
    EXPECT_EQ(Reg(45), 0x40000000u);                        // VBASS off
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 0u);
}

TEST_F(VolumeTest, ValueInPercentIsHundredthsOfTheTenBitRange)
{
    // Each value is level x 10000 / 1023 without its fraction: level 1 gives 9.77 and so 9, level
    // 511 gives 4995.1 and so 4995. Full scale is exactly 10000.
    const struct {
        uint32_t level, hundredths;
    } rows[] = {{0, 0}, {1, 9}, {511, 4995}, {1000, 9775}, {1023, 10000}};
    for (const auto& r : rows)
        EXPECT_EQ(cVolume::HundredthsOfFullScale(r.level), r.hundredths) << r.level;
}

TEST_F(VolumeTest, VbassCoefficientIsA25BitTwosComplementOfThePercent)
{
    cVolume* volume = cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    // The value is -16777216 + percent x 8388608 / 100, cut toward zero, and its low 25 bits are
    // written. For 1 percent that is -16777216 + 83886.08, so -16693329, whose low 25 bits are
    // 0x10147AF. Percentages outside 1..100 write the off word and print nothing.
    const struct {
        int percent;
        uint32_t word; // FPGA_VBASS_CNTL as written
        const char* printed;
    } rows[] = {
        {100, 0x1800000u, "Percent: 100% => Value: -8388608::0x1800000\n"},
        {50, 0x1400000u, "Percent: 50% => Value: -12582912::0x1400000\n"},
        {1, 0x10147AFu, "Percent: 1% => Value: -16693329::0x10147af\n"},
        {0, 0x40000000u, ""},   // off
        {101, 0x40000000u, ""}, // off
        {-5, 0x40000000u, ""},
    };
    for (const auto& r : rows) {
        // Starts at -1 so that the 0 expected below can only come from the call inside the
        // capture.
        int rc = -1;
        const std::string out = testsupport::StdoutOf([&] { rc = volume->SetVBassPercent(r.percent); });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(Reg(45), r.word) << r.percent;
        EXPECT_EQ(out, r.printed);
        // The percentage is kept as given, even for 101 and -5, which switch the register to off.
        EXPECT_EQ(volume->GetVBassPercent(), r.percent);
    }
}

TEST_F(VolumeTest, ScaleTypeSetsOnlyBit30)
{
    cVolume* volume = cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    // Puts a level into the register from the knob side, so the type change is checked against
    // bits that the volume did not write itself.
    Input({"knob", "volume", "700"});
    EXPECT_EQ(volume->SetControlType(0), 0);
    EXPECT_EQ(Reg(kMapVolume) & 0x40000000u, 0u);
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 700u);
    EXPECT_EQ(volume->SetControlType(1), 0);
    EXPECT_EQ(Reg(kMapVolume) & 0x40000000u, 0x40000000u);
    // A volume request keeps the type bit.
    ASSERT_TRUE(volume->RequestVolume(200));
    // The request reaches the register with this Process(), which is why the register is read
    // after it.
    volume->Process();
    // The mask covers the type bit and the level together, so losing either one fails the check.
    EXPECT_EQ(Reg(kMapVolume) & 0x400003FFu, 0x40000000u | 200u);
}

TEST_F(VolumeTest, ScaleConfigurationSwitchesThePressBetweenMuteAndDimAndDropsTheOtherPendingPress)
{
    cVolume* volume = cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->RequestVolume(600));
    volume->Process();
    volume->Process();
    // No Process() follows before the configuration changes, so the toggle is still waiting when
    // the press switches from mute to dim.
    volume->OnKnobPressed(); // a mute toggle, pending
    volume->SetScaleConf(1, true, 50, 0);
    // Emptied after SetScaleConf(), so the one document expected below is published by Process().
    // A surviving toggle would add a level 0 and a Muted document.
    mpSink->Take();
    Mark();
    volume->Process();
    // The pending mute toggle was dropped; only the configuration's publication.
    EXPECT_EQ(LevelRequests(kMapVolume), std::vector<uint32_t>{});
    EXPECT_EQ(Published("HwmVolume"), std::vector<std::string>{N600});
}

TEST_F(VolumeTest, RefusedLevelIsLoggedOnce)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    cVolume* volume = cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    // 4396 & 0x3FF is 300, an ordinary level, so the range has to be checked before the value is
    // masked.
    EXPECT_FALSE(volume->RequestVolume(4096 + 300)); // would have been level 300 after masking
    // 1023 is the highest level accepted, and it must not add a second refusal to the log.
    EXPECT_TRUE(volume->RequestVolume(1023));
    EXPECT_EQ(log.Count("Volume request 4396 refused"), 1u);
    volume->Process();
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 1023u);
}

TEST_F(VolumeTest, FailedReadBackStillRunsTheStateLogic)
{
    // Set before the instance is fetched, so the register already fails while the volume is being
    // set up. The state must still advance to muted and be published, although no write succeeds
    // and nothing can be read back.
    Fault(kMapVolume, SimFault_Read | SimFault_Write, -1);
    cVolume* volume = cVolume::GetInstance();
    ASSERT_NE(volume, nullptr);
    mpSink->Take();
    volume->RequestMute(true);
    volume->Process();
    EXPECT_TRUE(volume->IsMuted());
    EXPECT_EQ(volume->GetState(), 2);
    EXPECT_EQ(Published("HwmVolume"), std::vector<std::string>{Muted});
}

} // namespace
