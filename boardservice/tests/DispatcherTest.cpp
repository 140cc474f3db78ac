// The command dispatcher on the simulated board: each topic reaches its row
// (exact topics only), the row's requests and flags land where the periodic
// steps read them, refused documents leave the previous request and are
// logged once, and only the supervisor's application command 9 or 100 ends
// the loop. The service fixtures start and leave every test with no
// singleton alive, whether or not they know of it.

#include "DispatcherFixture.h"
#include "SimGpioSysfs.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiStatus.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/Wait.h"

#include "JsonParseSysStatus.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "OptionCard.h"
#include "Singleton.h"

#include <zmq.h>

#include <functional>

namespace {

using namespace rackd;
using testsupport::cLogCapture;
using testsupport::SinkRecord;

// Dispatch only records a request; nothing reaches the simulated logic until a test runs the
// periodic step by hand with VolumeStep or BalanceStep. Each check therefore has the same shape:
// dispatch, step, then look at what that one step asked for.
class DispatcherTest : public cDispatcherFixture
{
protected:
    // Records at Warn or above since the capture began (the refusals).
    static size_t Warnings(cLogCapture& log)
    {
        // The count covers the capture's whole life, not just the last document. A test that sends
        // several documents under one capture must expect the sum, or subtract the earlier total
        // as the test over all topics does.
        size_t n = 0;
        for (const SinkRecord& r : log.Records())
            n += r.level >= static_cast<int>(MsgLevel_Warn) ? 1 : 0;
        return n;
    }

    // The level a sysfs output line is driven to (-1 not an output, -2 unknown).
    int Line(int number)
    {
        // The state is read from the shared image of the simulated board. The loop is bounded by
        // the table's size as well as by the count, so a count larger than the table cannot lead
        // it past the end.
        const auto& s = State<SimGpioSysfsState_t>(cSimGpioSysfs::FindSlot(mpSim->Image()));
        for (uint32_t i = 0; i < s.count && i < SimGpioSysfsState_t::kMaxLines; ++i)
            if (s.lines[i].number == number)
                return s.lines[i].output != 0 ? s.lines[i].value : -1;
        // Kept apart from -1 and from the levels 0 and 1, so a check for a low line fails both
        // when the line was never set up and when it is no output.
        return -2;
    }

    // One 100 ms step of the volume and balance, with their level requests.
    std::vector<uint32_t> VolumeStep()
    {
        // Mark comes first, so that LevelRequests returns just the writes of this step and not
        // those of an earlier one. An empty result means the step found nothing to change.
        Mark();
        cVolume::Existing()->Process();
        return LevelRequests(kMapVolume);
    }
    // The same pattern for the balance. The step goes through Existing, so it works on the object
    // the dispatcher's row changed and does not make a new one.
    std::vector<uint32_t> BalanceStep()
    {
        Mark();
        cBalance::Existing()->Process();
        return LevelRequests(kMapBalance);
    }
};

// Both volume topics carry a register value, a percentage and a mute, and only the first may reach
// the logic. The second row shows it: 301 is written although its percentage is 0. The value 1024
// needs an eleventh bit and is refused, and a refused row leaves the next step with no level to
// write.
TEST_F(DispatcherTest, VolumeAndBalanceRowsRequestTheRegisterValueOnly)
{
    VolumeStep(); // the start-up level is read back
    struct Row
    {
        const char* topic;
        const char* doc;
        std::vector<uint32_t> levels; // asked of the logic at the next step
        size_t warnings;
    } rows[] = {
        {"AppVolume", R"({"Value":300,"ValueInPrcnt":2932,"Mute":true})", {300}, 0},
        {"GPIVolumeSettings", R"({"Value":301,"ValueInPrcnt":0,"Mute":false})", {301}, 0},
        {"AppVolume", R"({"Value":302})", {}, 1},                                     // incomplete
        {"AppVolume", R"({"Value":"303","ValueInPrcnt":1,"Mute":false})", {}, 0},     // default 511 = ...
        {"AppVolume", R"({"Value":1024,"ValueInPrcnt":10000,"Mute":false})", {}, 1}, // beyond the field
        {"AppVolumeTrailer", R"({"Value":305,"ValueInPrcnt":1,"Mute":false})", {}, 1}, // not the topic
    };
    // Each row takes two steps: the first writes the requested level, the second reads it back.
    // Without the second, the read-back would fall into the next row's step. The capture is new in
    // each pass, so the expected warnings are per document.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.topic) + " " + row.doc);
        cLogCapture log;
        ASSERT_TRUE(log.Ok()) << log.Error();
        EXPECT_EQ(Dispatch(row.topic, row.doc), 0);
        EXPECT_EQ(Warnings(log), row.warnings);
        std::vector<uint32_t> levels = VolumeStep();
        // All three keys are present, so this document is not refused and no warning is expected.
        // Only the type of Value is wrong, and the step writes 511 instead of 303, so this row
        // needs its own expectation.
        if (std::string(row.doc).find("\"303\"") != std::string::npos) {
            // A number given as text keeps the parser's default register value.
            EXPECT_EQ(levels, std::vector<uint32_t>{511});
            continue;
        }
        EXPECT_EQ(levels, row.levels);
        EXPECT_FALSE(cVolume::Existing()->IsMuted()) << "the document's Mute is not the volume's business";
        VolumeStep(); // the read-back of what was written
    }

    BalanceStep();
    // The percentage is in hundredths and agrees with the level: 600 x 10000 / 1023 = 5865,
    // truncated. As with the volume, it is the level 600 that the step writes.
    EXPECT_EQ(Dispatch("AppBalance", R"({"Value":600,"ValueInPrcntForLeft":5865})"), 0);
    EXPECT_EQ(BalanceStep(), std::vector<uint32_t>{600});
    cLogCapture log;
    EXPECT_EQ(Dispatch("AppBalance", R"({"Value":600})"), 0);
    EXPECT_EQ(Warnings(log), 1u);
    // The refused document names the same level as the one before it, so this shows that a refusal
    // leaves no request behind, not even a repeated write.
    EXPECT_TRUE(BalanceStep().empty());
}

// The four GPI topics are commands in themselves. The documents here are broken, empty, null or
// even contradict the topic, and each command must still take effect without a warning.
TEST_F(DispatcherTest, GpiRequestsAreMadeByTheTopicAlone)
{
    VolumeStep();
    ASSERT_EQ(Dispatch("AppVolume", R"({"Value":400,"ValueInPrcnt":0,"Mute":false})"), 0);
    EXPECT_EQ(VolumeStep(), std::vector<uint32_t>{400});
    // This step reads 400 back before the mute arrives. The mute is then written as level 0, and
    // the unmute must bring back 400, so the level in force has to outlive the mute.
    VolumeStep();
    cLogCapture log;
    // Whatever the document says (or when it is not JSON at all).
    EXPECT_EQ(Dispatch("GPIMuteReq", "["), 0);
    EXPECT_EQ(VolumeStep(), std::vector<uint32_t>{0});
    EXPECT_TRUE(cVolume::Existing()->IsMuted());
    EXPECT_EQ(Dispatch("GPIUnmuteReq", R"({"Mute":true})"), 0);
    // The document says Mute true, yet the topic asks for the unmute and wins: the level returns
    // to 400.
    EXPECT_EQ(VolumeStep(), std::vector<uint32_t>{400});
    VolumeStep();
    EXPECT_EQ(Dispatch("GPIDimReq", ""), 0);
    EXPECT_EQ(VolumeStep(), std::vector<uint32_t>{200}); // half of 400: the dim level's default
    EXPECT_EQ(cVolume::Existing()->GetState(), 1);
    EXPECT_EQ(Dispatch("GPIUndimReq", "null"), 0);
    EXPECT_EQ(VolumeStep(), std::vector<uint32_t>{400});
    EXPECT_EQ(Warnings(log), 0u) << "nothing to refuse: the document is not read";
}

// The result is what the reactor's reader passes on, and -1 ends its loop, so a document that
// cannot be read must give 0. A command given as text, "9", counts as unreadable and does not end
// the program.
TEST_F(DispatcherTest, OnlyApplicationCommandsNineAndHundredEndTheLoopAfterTheLedsGoOff)
{
    struct Row
    {
        const char* doc;
        int result;
        int leds; // LED state afterwards
        const char* line;
    } rows[] = {
        {R"({"Command":5})", 0, cLedController::kBoth, nullptr},
        {R"({"Cmd":9})", 0, cLedController::kBoth, "Failed to parse application."},
        {R"({"Command":"9"})", 0, cLedController::kBoth, "Failed to parse application."},
        {"[", 0, cLedController::kBoth, "Failed to parse application."},
        {R"({"Command":100})", -1, cLedController::kOff, "Got app command 100. Exiting ..."},
        {R"({"Command":9})", -1, cLedController::kOff, "Got app command 9. Exiting ..."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doc);
        // The LEDs are lit before each row because a row that ends the loop turns them off.
        // Without this, the last row would find them off already and prove nothing.
        cLedController::Existing()->SetState(cLedController::kBoth);
        cLogCapture log;
        EXPECT_EQ(Dispatch("HbAppCmd", row.doc), row.result);
        EXPECT_EQ(cLedController::Existing()->GetState(), row.leds);
        if (row.line != nullptr)
            EXPECT_EQ(log.Count(row.line), 1u);
        else
            EXPECT_EQ(Warnings(log), 0u);
    }
    // A null topic gives the same -1 that ends the loop, whereas a null document gives 0. The call
    // bypasses Dispatch because a std::string cannot be built from a null pointer.
    EXPECT_EQ(rackd::cJsonParser::ParseMessage(nullptr, "{}"), -1) << "a null topic";
}

// Green needs a status that begins with "Okay" in exactly that case; "okay" gives red. A document
// that does not parse is logged as refused, but the version information is still marked for
// publishing and the headphone state still goes out.
TEST_F(DispatcherTest, SystemStatusSetsTheLedsAndRepublishes)
{
    struct Row
    {
        const char* doc;
        int leds;
        size_t warnings;
    } rows[] = {
        {R"({"SystemStatus":"Okay"})", cLedController::kGreen, 0},
        {R"({"SystemStatus":"Faulted"})", cLedController::kRed, 0},
        {R"({"SystemStatus":"Okay - all processes up"})", cLedController::kGreen, 0}, // begins with "Okay"
        {R"({"SystemStatus":"okay"})", cLedController::kRed, 0},
        {"[", cLedController::kRed, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doc);
        // Taking what the sink holds empties it, so the single headphone document expected below
        // belongs to this row alone.
        mpSink->Take();
        cLogCapture log;
        EXPECT_EQ(Dispatch("HbSysStatusEvent", row.doc), 0);
        EXPECT_EQ(cLedController::Existing()->GetState(), row.leds);
        EXPECT_EQ(Warnings(log), row.warnings);
        EXPECT_TRUE(cHwVersionInfo::Existing()->IsPublishPending());
        EXPECT_EQ(Published("HwmHeadPhoneStatus").size(), 1u) << "the headphone state follows every status";
    }
}

// This one goes through a real socket rather than the recording sink, since the subscriber has to
// see the frames as a peer would.
TEST_F(DispatcherTest, ProbesConfigurationIsTheFixedDocument)
{
    cPubHandler* pub = cPubHandler::GetInstance();
    // Either outcome will do: the bind call succeeds, or the IPC endpoint is bound in any case.
    // The subscriber below connects to the IPC endpoint only.
    ASSERT_TRUE(pub->BindStatesSocket(nullptr) || pub->IsIpcBound());
    testsupport::cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Subscribe("HwmProbesConf"));
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint(mqnames::kHwmStatesIpc)));
    std::vector<std::string> frames;
    // A ZeroMQ subscriber misses whatever is published before its subscription has reached the
    // publisher. The status is therefore sent again until a message arrives, instead of once with
    // a fixed wait.
    ASSERT_TRUE(testsupport::ResendUntil([&] { EXPECT_EQ(Dispatch("HbSysStatusEvent", R"({"SystemStatus":"Okay"})"), 0); },
                                         [&] { return !(frames = sub.Recv(testsupport::Millis(20))).empty(); },
                                         testsupport::Millis(5000), testsupport::Millis(50)));
    ASSERT_EQ(frames.size(), 2u);
    // The second frame is compared as text and not as parsed JSON, so even the spaces around the
    // colons are part of what is expected.
    EXPECT_EQ(frames[1], R"({"NoBarviewSets" : 1, "ChannelsPerBarviewSet" : 16, "NoProbesMetersSets" : 4, )"
                         R"("ChannelsPerProbeMetersSet" : 16})");
}

// Operator requests always change the mutes or the assignment here, but the flag for the periodic
// steps goes up only while no preset is waiting. A new preset also lowers flags that were raised
// before it.
TEST_F(DispatcherTest, MuteAndSpeakerRequestsReachTheSpeakerMutesAndFlagUnlessAPresetWaits)
{
    cSpeakersMute* mutes = cSpeakersMute::Existing();
    EXPECT_EQ(mutes->GetUserMuteMask(), 0xFFFFFFFFu) << "every meter muted from the start";
    ASSERT_EQ(Dispatch("FpReqMuteSettings", R"({"MuteSettings":[0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,1]})"), 0);
    // Bit n stands for meter n + 1, and a set bit is a mute. The ones at indexes 1, 3 and 15 give
    // 0x2 + 0x8 + 0x8000 = 0x800A. The test looks at the first sixteen meters only.
    EXPECT_EQ(mutes->GetUserMuteMask() & 0xFFFFu, 0x800Au);
    EXPECT_TRUE(mpRequests->mbMuteRequest);

    // Speaker types: 3 centre (both), 2 right, 1 left, 4 LFE (both), 0 none.
    ASSERT_EQ(Dispatch("FpSpeakerAssign", R"({"SpeakerRoutes":[3,2,1,4,0]})"), 0);
    EXPECT_EQ(mutes->GetAssignment(0), 3);
    // Routes and assignments are numbered differently. An assignment is a pair of bits, 1 for
    // right, 2 for left and 3 for both, so route 2 (right) reads back as 1 and route 1 (left) as
    // 2. Copying the route straight over would swap the two sides.
    EXPECT_EQ(mutes->GetAssignment(1), 1);
    EXPECT_EQ(mutes->GetAssignment(2), 2);
    EXPECT_EQ(mutes->GetAssignment(3), 3);
    EXPECT_EQ(mutes->GetAssignment(4), 0);
    EXPECT_EQ(mutes->GetAssignment(5), 1) << "beyond the array each meter keeps its own (odd meters right)";
    EXPECT_EQ(mutes->GetUserMuteMask() & 0xFFFFu, 0x800Au) << "the mutes go with the assignment";
    EXPECT_TRUE(mpRequests->mbSpeakerAssign);

    // A preset the player has not taken: the requests apply, unflagged.
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(7, "")), 0);
    EXPECT_TRUE(mpRequests->mbNewPreset);
    // Both flags were raised by the requests above, and no step has run to take them, so it is the
    // preset's own row that lowers them.
    EXPECT_FALSE(mpRequests->mbMuteRequest);
    EXPECT_FALSE(mpRequests->mbSpeakerAssign);
    ASSERT_EQ(Dispatch("FpReqMuteSettings", R"({"MuteSettings":[1]})"), 0);
    EXPECT_EQ(mutes->GetUserMuteMask() & 0xFFFFu, 0xFFFFu) << "meters beyond the array count as muted";
    EXPECT_FALSE(mpRequests->mbMuteRequest);
    ASSERT_EQ(Dispatch("FpSpeakerAssign", R"({"SpeakerRoutes":[2]})"), 0);
    EXPECT_FALSE(mpRequests->mbSpeakerAssign);
    EXPECT_EQ(mutes->GetAssignment(0), 1);

    cLogCapture log;
    EXPECT_EQ(Dispatch("FpReqMuteSettings", R"({"MuteSettings":5})"), 0);
    EXPECT_EQ(Dispatch("FpSpeakerAssign", R"({"Routes":[1]})"), 0);
    EXPECT_EQ(Warnings(log), 2u);
}

// The cluster decides the mute at a recall: bits 0 and 1 are clear for "Main" and the other
// fourteen stay set, which gives 0xFFFC. The mask is kept both in the speaker mutes and in the
// request state, and the two must agree.
TEST_F(DispatcherTest, PresetRecallMutesByClusterAndAssignsTheMetersSpeakers)
{
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(3, R"("Type":"AES","ConnectorType":"XLR","Pair":2)")), 0);
    cSpeakersMute* mutes = cSpeakersMute::Existing();
    // Meters 1-2: "Main" (not muted); 3-4 "Surround" (muted); without a
    // cluster muted.
    EXPECT_EQ(mutes->GetUserMuteMask() & 0xFFFFu, 0xFFFCu);
    EXPECT_EQ(mpRequests->mUserMutes.muMuteMask & 0xFFFFu, 0xFFFCu);
    EXPECT_EQ(mutes->GetAssignment(0), 2); // Left
    EXPECT_EQ(mutes->GetAssignment(1), 1); // Right
    EXPECT_EQ(mutes->GetAssignment(2), 3); // Center: both
    EXPECT_EQ(mutes->GetAssignment(3), 3); // LFE: both
    EXPECT_EQ(mutes->GetAssignment(4), 0);
    // The recorded route still tells the centre from the LFE channel, which the assignment cannot
    // do because both read as 3 there.
    EXPECT_EQ(mpRequests->mSpeakerAssignment.mSpeakerRoute[2], AST_SPEAKER_CENTER);

    // A republished preset leaves the mutes as the operator set them.
    ASSERT_EQ(Dispatch("FpReqMuteSettings", R"({"MuteSettings":[0,0,0,0]})"), 0);
    // The operator has just unmuted meters 1 to 4, giving 0xFFF0. Were the recall applied again,
    // "Surround" would be muted once more and the mask would return to 0xFFFC.
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(3, "", R"("Repub":true)")), 0);
    EXPECT_EQ(mutes->GetUserMuteMask() & 0xFFFFu, 0xFFF0u);

    // A preset that does not parse is the empty preset.
    cLogCapture log;
    // A document with a count but no sections does not parse. It still raises the new-preset flag,
    // so the emptied model is recalled instead of the previous preset staying in force.
    ASSERT_EQ(Dispatch("AppPresetConfiguration", "{\"Count\":9}"), 0);
    EXPECT_EQ(log.Count("Preset parsing failed so preset is reset to initial state"), 1u);
    EXPECT_EQ(mpRequests->mPreset.GetClusterId(0), -1) << "no meters";
    EXPECT_TRUE(mpRequests->mbNewPreset);
}

// The clock request has two sources, the preset and the operator, and mbFollowPreset says which
// one rules. While the operator's choice stands, a preset's clock must not replace it.
TEST_F(DispatcherTest, ClockFollowsThePresetUntilTheOperatorNamesASource)
{
    cClockSourceRequest& clock = cClockSourceRequest::Instance();
    ASSERT_EQ(Dispatch("AppPresetConfiguration",
                       Preset(4, R"("Type":"AES","ConnectorType":"XLR","Pair":0,"InputNo":2,"Cage":1,"Slot":1)")),
              0);
    EXPECT_TRUE(clock.mbNewRequest);
    EXPECT_EQ(clock.GetSysClockType(), SCT_AES);
    EXPECT_EQ(clock.GetSysClockPair(), 1) << "a pair below 1 becomes 1";
    EXPECT_EQ(clock.GetSysClockInputNo(), 2);
    EXPECT_EQ(clock.GetSysClockCage(), 1);
    EXPECT_EQ(clock.GetSysClockSlot(), 0) << "the slot is not copied";
    EXPECT_EQ(clock.GetCount(), 4) << "the preset's count";

    // The operator names MADI: the next preset leaves it.
    clock.mbNewRequest = false;
    ASSERT_EQ(Dispatch("AppSysAudioClockRef", R"({"Type":"MADI","ConnectorType":"BNC","Pair":1,"InputNo":1})"), 0);
    EXPECT_TRUE(clock.mbNewRequest);
    EXPECT_FALSE(clock.mbFollowPreset);
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(5, R"("Type":"SDI","ConnectorType":"BNC","Pair":1)")), 0);
    EXPECT_EQ(clock.GetSysClockType(), SCT_MADI);

    // A clock reference without a source gives the choice back to the preset.
    ASSERT_EQ(Dispatch("AppSysAudioClockRef", R"({"Type":"None"})"), 0);
    EXPECT_TRUE(clock.mbFollowPreset);
    EXPECT_EQ(clock.GetSysClockType(), SCT_SDI);
    EXPECT_EQ(clock.GetCount(), 5);

    cLogCapture log;
    ASSERT_EQ(Dispatch("AppSysAudioClockRef", "nope"), 0);
    EXPECT_EQ(log.Count("Sys Audio Clock parsing failed."), 1u);
}

// Meters 1 and 2 take the new gains 6 and -12. Meters 3 and 4 were muted by the recall and keep
// the preset's -3 and -4, so the 0 stored in place of the out-of-range 100 does not reach meter 4.
TEST_F(DispatcherTest, ChannelGainsGoToUnmutedMetersOfThePreset)
{
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(1, "")), 0); // meter m at -m dB; 1-2 unmuted
    ASSERT_EQ(Dispatch("FpChannelGainDb", R"({"ChannelGain":[6,-12,7,100]})"), 0);
    const cPresetParser& preset = mpRequests->mPreset;
    EXPECT_EQ(preset.GetVolumeDb(0, 99), 6);
    EXPECT_EQ(preset.GetVolumeDb(1, 99), -12);
    EXPECT_EQ(preset.GetVolumeDb(2, 99), -3) << "a muted meter keeps its gain";
    EXPECT_EQ(preset.GetVolumeDb(3, 99), -4);
    EXPECT_EQ(mpRequests->mChannelGains.mChannelGain[3], 0) << "beyond +12 dB the parser stores 0";
}

// Topics whose row does little more than note a value or raise a flag. The lambdas read the state
// after the dispatch, at the place where the periodic steps would look for it.
TEST_F(DispatcherTest, SimpleRowsRecordTheirRequests)
{
    using Check = std::function<bool()>;
    struct Row
    {
        const char* topic;
        const char* doc;
        Check done;
        size_t warnings;
    } rows[] = {
        {"FpSwitchVideo", R"({"ShowVideo":true})", [this] { return mpRequests->mbSwitchVideo; }, 0},
        {"DolbyZoomPair", R"({"Pair":3})",
         [this] { return mpRequests->mbZoomPairRequest && mpRequests->mDolbyZoom.miPair == 3; }, 0},
        {"AppDolbyZoomPair", R"({"Pair":8})", [this] { return mpRequests->mDolbyZoom.miPair == 8; }, 0},
        {"AppStreamInfo", R"({"Start":true,"ClusterId":2,"MeterSet":0,"CmdTS":7,"UserID":1})",
         [this] { return mpRequests->mbStreamInfo && mpRequests->mStreamInfo.miClusterId == 2; }, 0},
        {"AppAudioOutputConfiguration", R"({"DB25":"AlwaysMute","XLR":"Prefade","OriginFromFp":true})",
         [this] { return mpRequests->mOutputConfig.miDB25Mode == 2 && mpRequests->mOutputConfig.miXLRMode == 0; }, 0},
        {"AppAnalogReference", R"({"ReferenceLevel":{"Analog":4,"Digital":-20}})",
         [this] { return mpRequests->mAnalogReference.miDigital == -20; }, 0},
        {"AppSpeakerOptions",
         R"({"DelayMs":500,"TrebleDb":20,"BassDb":-30,"LowCutOn":true,"OriginFromFp":false,"SpeakerMute":"Never Mute"})",
         [this] { return mpRequests->mSpeakerOptions.miTrebleDb == 12 && mpRequests->mSpeakerOptions.miSpeakerMuteMode == 1; },
         1}, // the amplifier reports that it has no low cut
        {"AppNAInputSignal", R"({"MuteNA":true})", [] { return cDolbyDetect::Existing()->GetMuteNA(); }, 0},
        {"AppNAInputSignal", R"({"MuteNA":1})", [] { return cDolbyDetect::Existing()->GetMuteNA(); }, 1},
        {"MXProbeInputDataCmd", R"({"Enable":"it is true"})",
         [] { return cLoudness::Existing()->mbProbeEnabled && cMeterDataPublisher::Existing()->IsProbeDataEnabled(); }, 0},
        {"MXProbeInputDataCmd", R"({"Enable":True})",
         [] { return !cLoudness::Existing()->mbProbeEnabled && !cMeterDataPublisher::Existing()->IsProbeDataEnabled(); },
         0},
        {"AppSfpPTPSettings", "[", [] { return true; }, 0},
        {"AppVolumeScaleType", R"({"ScaleType":"Scale-2","ApplyDimOnVolumePress":true,"DimValue":30,"VBassValue":50})",
         [] { return cVolume::Existing()->GetDimPercent() == 30 && cVolume::Existing()->GetVBassPercent() == 50; }, 0},
    };
    // The rows share one fixture and their order matters. MuteNA given as 1 is refused, and its
    // check passes because the true from the row before is still in force. Likewise the probe data
    // is switched on first, so that the unquoted True, which is not valid JSON, can be seen to
    // switch it off.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.topic) + " " + row.doc);
        cLogCapture log;
        // Some rows print to the standard streams, as the analogue reference does. Capturing keeps
        // that text out of the test's own output.
        testsupport::CapturedOutput out = testsupport::CaptureStdStreams([&] { EXPECT_EQ(Dispatch(row.topic, row.doc), 0); });
        EXPECT_TRUE(row.done());
        EXPECT_EQ(Warnings(log), row.warnings) << ::testing::PrintToString(log.Messages());
    }
}

// Sixteen meters make eight pairs, so 9 is the first pair past the end. A refused pair must leave
// the request flag down, otherwise the periodic step would act on a pair that does not exist.
TEST_F(DispatcherTest, ZoomPairsBeyondTheMetersAndStreamInfoWithoutStartAreRefused)
{
    cLogCapture log;
    EXPECT_EQ(Dispatch("DolbyZoomPair", R"({"Pair":9})"), 0); // pairs 1..8 of 16 meters
    EXPECT_EQ(Dispatch("DolbyZoomPair", R"({"Pair":-1})"), 0);
    EXPECT_FALSE(mpRequests->mbZoomPairRequest);
    EXPECT_EQ(Dispatch("AppStreamInfo", R"({"ClusterId":2})"), 0);
    EXPECT_FALSE(mpRequests->mbStreamInfo);
    EXPECT_EQ(Warnings(log), 3u);
}

TEST_F(DispatcherTest, UnitSettingsSetTheBacklightTerminationsAndHdmi)
{
    // The backlight value is computed in whole numbers: 50 x 205 / 100 = 102, plus 50 = 152. At
    // 100 % it reaches 255, while 101 % would give 257 and no longer fit a byte, hence the limit
    // checked below.
    ASSERT_EQ(Dispatch("AppUnitSettings", R"({"Brightness":50,"AesTermination":false})"), 0);
    EXPECT_EQ(cLcdManagement::Existing()->GetCached(1), 152); // 50 % x 205 / 100 + 50
    for (int input = 1; input <= 4; ++input) {
        EXPECT_FALSE(cAesTermination::Existing()->GetAesTermination(input));
        // The four terminations sit on consecutive sysfs lines: input 1 is 890 + 7 + 1 = 898 and
        // input 4 is 901. The cached setting and the driven line are checked separately, since one
        // could change without the other.
        EXPECT_EQ(Line(890 + 7 + input), 0) << input;
    }
    ASSERT_EQ(Dispatch("AppUnitSettings", R"({"Brightness":101,"AesTermination":true})"), 0);
    EXPECT_EQ(cLcdManagement::Existing()->GetCached(1), 255) << "held to 100 %";
    EXPECT_EQ(Line(898), 1);
    cLogCapture log;
    // An empty array is valid JSON but not an object. It is refused as a whole, so the brightness
    // from the document before it stays.
    EXPECT_EQ(Dispatch("AppUnitSettings", "[]"), 0);
    EXPECT_EQ(Warnings(log), 1u);
    EXPECT_EQ(cLcdManagement::Existing()->GetCached(1), 255);
}

// Slot, cage and connector type together select the input, and the status word is stored there. A
// document that matches no input is dropped without a warning, while a negative status is refused;
// neither may disturb the word already stored.
TEST_F(DispatcherTest, OptionCardSdiStatusReachesTheInputOfItsIdentity)
{
    cSdiSetStatus* sdi = cSdiSetStatus::GetInstance();
    sdi->Init(0);
    ASSERT_EQ(Dispatch("MXOptSDIStatus", R"({"Slot":0,"Cage":2,"ConnType":2,"Status":305419896})"), 0);
    EXPECT_EQ(sdi->GetStatus(3)->muOptStatusWord, 305419896u);
    EXPECT_TRUE(sdi->GetStatus(3)->mbHasOptStatus);
    cLogCapture log;
    ASSERT_EQ(Dispatch("MXOptSDIStatus", R"({"Slot":0,"ConnType":2,"Status":7})"), 0); // cage 0: no input
    ASSERT_EQ(Dispatch("MXOptSDIStatus", R"({"Slot":0,"Cage":2,"ConnType":2,"Status":-7})"), 0);
    EXPECT_EQ(sdi->GetStatus(3)->muOptStatusWord, 305419896u);
    EXPECT_EQ(Warnings(log), 1u) << "only the document without a status word is refused";
}

// A row looks its objects up and never makes one: an object the start-up
// did not make, or one already deleted while the program ends, stays absent,
// and the row does the rest of its work.
TEST_F(DispatcherTest, RowsLookUpTheirObjectsAndNeverMakeAMissingOne)
{
    using Check = std::function<bool()>;
    struct Row
    {
        const char* topic;
        const char* doc;
        // A plain pointer to the static DeleteInstance of the object in question, so the table can
        // name which object to remove without a switch.
        void (*remove)();
        Check absent;
        Check rest; // what the row still does without the object, if anything
    } rows[] = {
        {"AppUnitSettings", R"({"Brightness":50,"AesTermination":false})", cAesTermination::DeleteInstance,
         [] { return cAesTermination::Existing() == nullptr; },
         [] { return cLcdManagement::Existing()->GetCached(1) == 152; }},
        {"MXOptSDIStatus", R"({"Slot":0,"Cage":2,"ConnType":2,"Status":7})", cSdiSetStatus::DeleteInstance,
         [] { return cSdiSetStatus::Existing() == nullptr; }, nullptr},
        {"AppNAInputSignal", R"({"MuteNA":true})", cDolbyDetect::DeleteInstance,
         [] { return cDolbyDetect::Existing() == nullptr; }, nullptr},
        {"AppSetLoudnessCluster", R"({"ClusterId":3,"MeterSet":0})", cOptionCard::DeleteInstance,
         [] { return cOptionCard::Existing() == nullptr; },
         [] { return cLoudness::Existing()->GetSet(0)->GetClusterId() == 3u; }},
    };
    // An object removed by one row stays gone for the rows after it, so the later rows also run
    // with the earlier objects missing. A new row must not rely on any object deleted above it.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.topic) + " " + row.doc);
        row.remove();
        EXPECT_EQ(Dispatch(row.topic, row.doc), 0);
        EXPECT_TRUE(row.absent()) << "made again by the row";
        // A null entry in the table becomes an empty std::function, and calling that would throw.
        // It marks a row for which only the absence is checked.
        if (row.rest) {
            EXPECT_TRUE(row.rest());
        }
    }
}

// Both SFP topics are tried with the neighbours of the valid range, a negative cage and the
// largest 32-bit integer. Four cages times two topics make the eight refusals counted at the end.
TEST_F(DispatcherTest, SfpRequestsForCagesOutsideOneToFourAreRefused)
{
    cLogCapture log;
    for (const char* cage : {"0", "5", "-1", "2147483647"}) {
        const std::string ip = std::string(R"({"SfpCageNo":)") + cage +
                               R"(,"IP":"10.0.0.2","Netmask":"255.255.255.0","Gateway":"10.0.0.1"})";
        const std::string fw = std::string(R"({"SfpCageNo":)") + cage + R"(,"ElementId":1,"MakeDefault":false})";
        EXPECT_EQ(Dispatch("AppSfpIpSettings", ip), 0);
        EXPECT_EQ(Dispatch("AppSfpLoadFirmWare", fw), 0);
    }
    EXPECT_EQ(log.Count("refused: cage"), 8u);
}

class LoudnessRowsTest : public DispatcherTest
{
protected:
    // The set is fetched anew on each call. A reference kept across UseBoard would dangle, because
    // the objects are made afresh for the new board.
    const cLoudnessSet& Set(uint32_t n) { return *cLoudness::Existing()->GetSet(n); }
};

// Selecting a cluster also leaves a command in the set, and a later command replaces it together
// with its time stamp. Sets 1, 3 and 5 are refused on this board, and the final checks show sets 1
// and 3 still at their initial values.
TEST_F(LoudnessRowsTest, ClusterAndCommandGoToTheirMeterSet)
{
    // The default board carries the analysis card: only meter set 0 here.
    ASSERT_EQ(Dispatch("AppSetLoudnessCluster", R"({"ClusterId":3,"MeterSet":0,"CmdTS":11,"UserID":4,"OriginFromFp":true})"), 0);
    EXPECT_EQ(Set(0).GetClusterId(), 3u);
    EXPECT_EQ(Set(0).GetLuCmd(), LU_CMD_PROCESS_PROGRAM);
    EXPECT_STREQ(Set(0).GetLuCmdStr(), cLuCmd::ConvertToLuCmdStrFromEnum(LU_CMD_PROCESS_PROGRAM));
    EXPECT_EQ(Set(0).GetCmdTS(), 11u);
    ASSERT_EQ(Dispatch("AppLoudnessCmd", R"({"Command":"Start","MeterSet":0,"CmdTS":12})"), 0);
    EXPECT_EQ(Set(0).GetLuCmd(), LU_CMD_START);
    EXPECT_EQ(Set(0).GetCmdTS(), 12u);

    cLogCapture log;
    EXPECT_EQ(Dispatch("AppSetLoudnessCluster", R"({"ClusterId":4,"MeterSet":3})"), 0);
    EXPECT_EQ(Dispatch("AppSetLoudnessCluster", R"({"ClusterId":4,"MeterSet":5})"), 0);
    EXPECT_EQ(Dispatch("AppLoudnessCmd", R"({"Command":"Stop","MeterSet":1})"), 0);
    EXPECT_EQ(Warnings(log), 3u);
    EXPECT_EQ(Set(3).GetClusterId(), 0u);
    EXPECT_EQ(Set(1).GetLuCmd(), LU_CMD_NONE);
}

TEST_F(LoudnessRowsTest, WithoutTheAnalysisCardTheProbesMeterSetsAreTaken)
{
    UseBoard(Board("", 2)); // the analogue card; every object starts afresh on it
    // Changing the board ended the dispatcher that SetUp had fetched, so the fixture's pointer has
    // to be renewed before it is used again.
    mpParser = MakeDispatcher();
    ASSERT_NE(mpParser, nullptr);
    ASSERT_EQ(Dispatch("AppSetLoudnessCluster", R"({"ClusterId":4,"MeterSet":3})"), 0);
    EXPECT_EQ(Set(3).GetClusterId(), 4u);
    cLogCapture log;
    // Set 5 stays refused here too: without the analysis card set 3 becomes available, but the
    // range of sets does not grow without limit.
    EXPECT_EQ(Dispatch("AppSetLoudnessCluster", R"({"ClusterId":4,"MeterSet":5})"), 0);
    EXPECT_EQ(Warnings(log), 1u);
}

// The topic alone chooses the set, as the document names none. Set 1 takes the probe's
// configuration even on the default board, where a loudness command for set 1 is refused.
TEST_F(LoudnessRowsTest, ConfigurationGoesToSetZeroAndTheProbesToSetOne)
{
    const char* conf = R"({"LraWindow":10,"LoudnessStandard":"EBU R128","LoudnessWindow":"Short Term","ClusterId":2,)"
                       R"("AlarmTolerance":3,"Alarm":"Both","ReferenceLevel":-23,"Mode":"StartStop",)"
                       R"("LoudnessWindowTime":5,"UserID":9,"OriginFromFp":true})";
    ASSERT_EQ(Dispatch("AppSetLoudnessConfiguration", conf), 0);
    EXPECT_EQ(Set(0).GetLraWindow(), 10u);
    EXPECT_EQ(Set(0).GetReferenceLevel(), -23);
    EXPECT_EQ(Set(0).GetDefaultClusterId(), 2u) << "the document's cluster is the default cluster";
    EXPECT_EQ(Set(0).GetClusterId(), 1u) << "the configuration's own cluster, as the reader leaves it";
    EXPECT_TRUE(Set(0).IsConfOriginFromFp());
    EXPECT_EQ(Set(0).GetLuCmd(), LU_CMD_PROCESS_LUCONF);
    EXPECT_EQ(Set(1).GetLuCmd(), LU_CMD_NONE);

    std::string probe = conf;
    // The thirteen characters replaced are the key with its quotes, the colon and the single
    // digit. The comma after them stays, so the document remains valid JSON.
    probe.replace(probe.find("\"ClusterId\":2"), 13, "\"ClusterId\":17");
    ASSERT_EQ(Dispatch("AppProbeSetLuConf-1", probe), 0);
    EXPECT_EQ(Set(1).GetLuCmd(), LU_CMD_PROCESS_LUCONF);
    EXPECT_EQ(Set(1).GetDefaultClusterId(), 17u);

    cLogCapture log;
    EXPECT_EQ(Dispatch("AppProbeSetLuConf-2", conf), 0);
    // This counts records of every level, which is stricter than Warnings: not even an
    // informational line may appear.
    EXPECT_EQ(log.Records().size(), 0u) << "another probe's configuration is ignored silently";
    EXPECT_EQ(Dispatch("AppSetLoudnessConfiguration", R"({"LraWindow":10})"), 0);
    EXPECT_EQ(Warnings(log), 1u);
}

// The matrix has its own count and flag, apart from the preset's. Its clock is taken as well,
// because nobody has named a source yet. Probe 2's matrix is reported as an unhandled topic,
// unlike probe 2's loudness configuration, which is passed over in silence.
TEST_F(DispatcherTest, InputMatrixOfProbeOneIsRecordedAndOtherProbesAreNotHandled)
{
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", Preset(12, R"("Type":"MADI","ConnectorType":"BNC","Pair":1)")), 0);
    cIoMatrix* matrix = cIoMatrix::Existing();
    EXPECT_TRUE(matrix->mbNewIoMatrix);
    EXPECT_EQ(matrix->miProbeMask, 1u);
    EXPECT_EQ(matrix->miIoMatrixCount, 12);
    EXPECT_EQ(cClockSourceRequest::Instance().GetSysClockType(), SCT_MADI) << "the request named no source";

    cLogCapture log;
    EXPECT_EQ(Dispatch("AppProbeIOMatrixStream-2", Preset(13, "")), 0);
    EXPECT_EQ(log.Count("Topic AppProbeIOMatrixStream-2 not handled!"), 1u);
    EXPECT_EQ(matrix->miIoMatrixCount, 12);
    EXPECT_EQ(Dispatch("SomethingElse", "{}"), 0);
    EXPECT_EQ(log.Count("Topic SomethingElse not handled"), 1u);
}

// "Count" is optional: a complete preset or input matrix without one is
// taken, and the count in force stays. What the preset parse refuses (no
// sections, sections of the wrong type) resets the model, as the parse
// says, raises the recall of the reset preset and is logged once.
TEST_F(DispatcherTest, APresetWithoutACountIsTakenAndTheCountInForceStays)
{
    ASSERT_EQ(Dispatch("AppPresetConfiguration", Preset(3, R"("Type":"AES","ConnectorType":"XLR","Pair":2)")), 0);
    ASSERT_EQ(Dispatch("AppProbeIOMatrixStream-1", Preset(12, R"("Type":"MADI","ConnectorType":"BNC","Pair":1)")), 0);
    cIoMatrix* matrix = cIoMatrix::Existing();
    std::string uncounted = Preset(0, R"("Type":"MADI","ConnectorType":"BNC","Pair":3)");
    // The ten characters removed are the key with its quotes, the colon, the 0 and the comma. The
    // opening brace is left, so the rest is still a complete document.
    uncounted.replace(uncounted.find("\"Count\":0,"), 10, "");
    for (const char* topic : {"AppPresetConfiguration", "AppProbeIOMatrixStream-1"}) {
        SCOPED_TRACE(topic);
        // Both flags are lowered before each topic, so whichever is up afterwards was raised by
        // this document. The counts 3 and 12 differ on purpose: a count written to the wrong model
        // would show.
        mpRequests->mbNewPreset = false;
        matrix->mbNewIoMatrix = false;
        cLogCapture log;
        EXPECT_EQ(Dispatch(topic, uncounted), 0);
        EXPECT_EQ(log.Count("refused"), 0u);
        EXPECT_EQ(log.Count("Preset parsing failed"), 0u);
        EXPECT_TRUE(mpRequests->mbNewPreset || matrix->mbNewIoMatrix) << "taken";
        EXPECT_EQ(mpRequests->mPreset.GetCount(), 3);
        EXPECT_EQ(matrix->miIoMatrixCount, 12);
    }
    EXPECT_EQ(mpRequests->mPreset.GetSysClockType(), SCT_MADI) << "the new preset's clock";
    EXPECT_EQ(mpRequests->mPreset.GetClusterId(0), 0) << "the new preset's meters";
    EXPECT_EQ(matrix->Probe(1)->GetSysClockPair(), 3);

    // The second document has both sections but with their types exchanged, an object for the
    // clusters and an array for the meters. Having a count does not save it.
    for (const std::string& doc : {std::string("{}"), std::string(R"({"Count":7,"Clusters":{},"MeterSet":[]})")}) {
        SCOPED_TRACE(doc);
        mpRequests->mbNewPreset = false;
        cLogCapture log;
        EXPECT_EQ(Dispatch("AppPresetConfiguration", doc), 0);
        EXPECT_EQ(log.Count("Preset parsing failed so preset is reset to initial state"), 1u);
        EXPECT_TRUE(mpRequests->mbNewPreset) << "the reset preset is recalled";
        EXPECT_EQ(mpRequests->mPreset.GetClusterId(0), -1) << "the model is reset";
    }
}

// A clock reference that names no input of the unit (a type that is none
// of the clock's, a cage outside the unit's, none of its keys) is refused
// before it changes the request.
TEST_F(DispatcherTest, AClockReferenceThatNamesNoInputIsRefusedAndChangesNothing)
{
    // This request gives the refusals something to damage. It names no cage, so the cage reads 0
    // afterwards, and neither -9 nor 77 may replace it, nor may the type change from MADI.
    ASSERT_EQ(Dispatch("AppSysAudioClockRef", R"({"Type":"MADI","ConnectorType":"BNC","Pair":1,"InputNo":1})"), 0);
    cClockSourceRequest& request = cClockSourceRequest::Instance();
    for (const char* doc : {R"({"Type":"zz","Cage":-9})", R"({"Type":"AES","Cage":77})", R"({"Count":3})"}) {
        SCOPED_TRACE(doc);
        request.mbNewRequest = false;
        cLogCapture log;
        EXPECT_EQ(Dispatch("AppSysAudioClockRef", doc), 0);
        EXPECT_EQ(log.Count("AppSysAudioClockRef refused: "), 1u);
        EXPECT_FALSE(request.mbNewRequest);
        EXPECT_EQ(request.GetSysClockType(), SCT_MADI);
        EXPECT_EQ(request.GetSysClockCage(), 0);
    }
}

// Every row with documents that are not what it reads: the program goes on,
// and a document is refused with at most one line.
TEST_F(DispatcherTest, HostileDocumentsNeverEndTheLoopAndAreRefusedOnce)
{
    const std::vector<std::string> topics = {
        "AppSysAudioClockRef", "AppPresetConfiguration", "GPIMuteReq", "GPIUnmuteReq", "GPIDimReq", "GPIUndimReq",
        "GPIVolumeSettings", "AppVolume", "AppBalance", "AppSpeakerOptions", "AppUnitSettings",
        "AppAudioOutputConfiguration", "MXOptSDIStatus", "AppAnalogReference", "HbAppCmd", "AppVolumeScaleType",
        "AppNAInputSignal", "HbSysStatusEvent", "FpSpeakerAssign", "FpReqMuteSettings", "FpChannelGainDb",
        "FpSwitchVideo", "DolbyZoomPair", "AppDolbyZoomPair", "AppSetLoudnessCluster", "AppLoudnessCmd",
        "AppSfpIpSettings", "AppSfpLoadFirmWare", "AppSfpPTPSettings", "AppSfpModuleConfStatus",
        "AppSetLoudnessConfiguration", "AppStreamInfo", "MXProbeInputDataCmd", "AppProbeIOMatrixStream-1",
        "AppProbeSetLuConf-1"};
    // The documents cover empty text, null, unfinished JSON, nesting ten thousand levels deep,
    // wrong types under known keys, bare values and a bad escape. With HbAppCmd, a Command of true
    // must not be taken for a number that ends the loop.
    const std::vector<std::string> docs = {"", "null", "[", std::string(10000, '[') + std::string(10000, ']'),
                                           R"({"Value":"x","Pair":[],"Cage":{},"MeterSet":-5,"Command":true})",
                                           "\"text\"", "42", "{\"a\":\"\\q\"}"};
    // One capture for all: attaching the logger afresh for each of the 280
    // documents took most of a minute on a busy machine.
    cLogCapture log;
    size_t warned = 0;
    for (const std::string& topic : topics) {
        for (const std::string& doc : docs) {
            SCOPED_TRACE(topic + " " + doc.substr(0, 40));
            testsupport::CapturedOutput out = testsupport::CaptureStdStreams([&] { EXPECT_EQ(Dispatch(topic, doc), 0); });
            // The capture is shared, so the refusals of one document are the growth of the running
            // total. The total cannot shrink, which keeps the unsigned subtraction from wrapping.
            const size_t total = Warnings(log);
            EXPECT_LE(total - warned, 1u);
            warned = total;
        }
        EXPECT_EQ(rackd::cJsonParser::ParseMessage(topic.c_str(), nullptr), 0) << topic << " without a document";
        warned = Warnings(log); // its refusal is not the next document's
    }
}

// A clock moved by hand, so that the test can cross an interval without waiting. It is a free
// function with a global because SetClock is given a plain function pointer here.
cLogRate::Clock::time_point gRateNow{};
cLogRate::Clock::time_point RateNow() { return gRateNow; }

// A peer that repeats what Rackd refuses: each kind of refusal is logged
// once, then once per interval with the count held back, whatever the other
// kinds do.
TEST_F(DispatcherTest, AFloodOfOneRefusalIsLoggedOncePerIntervalWithItsCount)
{
    cLogCapture log; // (starts the rate afresh: the clock after it)
    ASSERT_TRUE(log.Ok()) << log.Error();
    // The clock must be set after the capture starts, since starting it renews the rates, and a
    // clock set earlier would be lost with the old object.
    cLogRates::GetInstance()->SetClock(&RateNow);
    for (int i = 0; i < 1000; ++i) {
        // ParseMessage is called directly because Dispatch deletes the rates before each message,
        // which would log all thousand refusals. The three kinds alternate to show that each has
        // its own limit.
        EXPECT_EQ(rackd::cJsonParser::ParseMessage("AppVolume", "["), 0);
        EXPECT_EQ(rackd::cJsonParser::ParseMessage("AppBalance", "["), 0);
        EXPECT_EQ(rackd::cJsonParser::ParseMessage("AppVolume\x1B[2J", "{}"), 0);
    }
    EXPECT_EQ(log.Count("Volume settings refused"), 1u);
    EXPECT_EQ(log.Count("AppBalance refused"), 1u);
    EXPECT_EQ(log.Count("not handled"), 1u);
    // The topic is shown, never sent raw.
    EXPECT_EQ(log.Count("Topic AppVolume\\x1B[2J not handled"), 1u);

    // One full interval is enough to let the next line through. Of the thousand refusals one was
    // logged, so 999 were held back, and that figure is logged just before the new line.
    gRateNow += cLogRate::kInterval;
    EXPECT_EQ(rackd::cJsonParser::ParseMessage("AppVolume", "["), 0);
    const std::vector<std::string> messages = log.Messages();
    // Without this guard, the index two below the size would wrap to a huge number if the log held
    // fewer than two messages.
    ASSERT_GE(messages.size(), 2u);
    const std::string& held = messages[messages.size() - 2];
    EXPECT_NE(held.find("\"999 more lines like the next were held back since the last of them\""), std::string::npos)
        << held;
    EXPECT_NE(messages.back().find("Volume settings refused"), std::string::npos) << messages.back();
}

// --- the fixtures' reset ---

// A process-wide object that no fixture knows of.
class cThrowAway
{
public:
    static void Make() { (void)cSingleton<cThrowAway>::Get(); }
    static bool Alive() { return cSingleton<cThrowAway>::Existing() != nullptr; }

private:
    // The constructor is private, so the singleton template needs this friendship to make the
    // object.
    friend class cSingleton<cThrowAway>;
    cThrowAway() = default;
};

// A fixture's SetUp and TearDown around the caller's steps, as GoogleTest
// runs them around a test.
template <class Fixture>
class cFixtureRun : public Fixture
{
public:
    // A virtual call from a constructor stops at the classes built so far. That is enough here:
    // SetUp is the fixture's own, as this class does not override it.
    cFixtureRun() { this->SetUp(); }
    ~cFixtureRun() override { Stop(); }
    // A test may stop the run early to look at what is left, and the destructor then stops it
    // again. The flag makes the second call do nothing, so the teardown runs once, also when a
    // failed assertion leaves the test early.
    void Stop()
    {
        if (!mbStopped)
            this->TearDown();
        mbStopped = true;
    }

private:
    // GoogleTest declares this as pure virtual; without a body the class could not be created as a
    // local object.
    void TestBody() override {}
    bool mbStopped = false;
};

// The outer fixture is empty on purpose. The fixture under test is run inside the test body, so
// its set-up and teardown happen there, where the test can look before and after them.
template <class Fixture>
class FixtureResetTest : public ::testing::Test
{
};
using ServiceFixtures = ::testing::Types<cServiceFixture, cPanelFixture, cDispatcherFixture>;
TYPED_TEST_SUITE(FixtureResetTest, ServiceFixtures);

TYPED_TEST(FixtureResetTest, EverySingletonIsGoneBeforeSetUpEndsAndAfterTearDown)
{
    cThrowAway::Make(); // left by an earlier test
    cFixtureRun<TypeParam> run;
    // A failed assertion inside the nested SetUp only returns from that function. The test has to
    // ask for the failure itself before going on.
    ASSERT_FALSE(this->HasFatalFailure());
    EXPECT_FALSE(cThrowAway::Alive()) << "an earlier test's object lives on";
    // Made a second time, now within the run, so that the teardown has an unknown object to remove
    // as well. The first one only tested the set-up.
    cThrowAway::Make();
    ASSERT_NE(cDispatcherFixture::MakeDispatcher(), nullptr); // the dispatcher and every object it steps
    run.Stop();
    EXPECT_FALSE(cThrowAway::Alive());
    EXPECT_EQ(cJsonParser::Existing(), nullptr);
    // The count also covers the singletons the test does not name, such as those that making the
    // dispatcher brought along.
    EXPECT_EQ(SingletonRegistry::Count(), 0);
}

} // namespace
