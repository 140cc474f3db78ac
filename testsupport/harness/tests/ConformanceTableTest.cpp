// The conformance tables judge documents as their descriptions say: member
// names in order, types, nesting, frame counts and sizes, unknown topics.

#include "harness/ConformanceTable.h"
#include "harness/RackdConformance.h"

#include "MqNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace harness;

namespace {

// Feeds messages, as lists of frames, to the conformance tables and looks at the report that comes
// back: an empty string for a conforming message, otherwise a text that names the departure. One
// test runs the states table over a list of rows, another builds binary messages by frame size, a
// third fills a small table to set prefix and exact entries against each other, and the last two
// check a shape directly, without a table. Departures are matched as substrings, so the wording
// around the quoted part is free to change. The tests keep no state between them.
struct Row
{
    const char* what;
    // frames[0] is the topic and the payload frames follow it; an empty list is a message without
    // any frame, not even a topic.
    std::vector<std::string> frames;
    const char* departure; // "" when the message conforms, else a part of the report
};

// Zero bytes are enough where a check is about a frame's size; the count constructor keeps all n
// NULs in size().
std::string Bytes(size_t n) { return std::string(n, '\0'); }

// A 2110 module in cage 1 with its personality, network and signals, three
// empty cages: every member of the status description once.
const char* kFlowStatus2110 =
    R"({"SfpInfo":[{"Slot":0,"Cage":1,"Present":true,"Software-Defined":true,)"
    R"("Personality":{"Id":16,"Approved":true,"Version":"1.2","Tag":"0x00000010","Tamsk Pn":"P","Descr Short":"S","Descr Long":"L"},)"
    R"("Network Config":{"Name":"sfp1","Mac":"02:00:00:00:00:01","Address":"10.0.0.2","Mask":"255.255.255.0","Gateway":"10.0.0.1","Dhcp":false,"DhcpSuccess":false},)"
    R"("Signals":{"Flows":{"Primary":[)"
    R"({"Flow":"Video","EnableFlow":true,"NetworkSettings":{"SourceIP":"1.1.1.1","DestinationIP":"239.0.0.1","IGMPSrcIP":"0.0.0.0","DestinationMAC":"01:00:5e:00:00:01","DestinationPort":5004,"SourcePort":5004,"VLANTag":0,"PacketCount":12},)"
    R"("Filter":{"SourceIP":true,"SourcePort":false,"DestinationIP":true,"DestinationPort":true,"DestinationMAC":false,"VLANTag":false},"SenderType":"Narrow","SequenceError":0,"VideoFormat":"1080i50"},)"
    R"({"Flow":"Audio 1","EnableFlow":false},{"Flow":"Audio 2","EnableFlow":false},{"Flow":"Audio 3","EnableFlow":false},)"
    R"({"Flow":"Audio 4","EnableFlow":true,"NumberOfSDIChannels":8,"SamplingRate":48000,"AudioPacketTime":"1ms","AudioFormat":"UnCompressed"}]},)"
    R"("PTP":{"PTPStatus":"Fine Locked","PTPMode":"Multicast","PTPPresence":"Present","PTPMaster":"Automatic","GMID":"00-11-22-33-44-55-66-77","DomainNumber":127,"DSCP":46,"VlanID":0},)"
    R"("Reference":{"OffsetMode":"Video Lines","VideoPixels":0,"VideoLines":12,"AudioDelay":0}}},)"
    R"({"Slot":0,"Cage":2,"Present":false,"Software-Defined":false},)"
    R"({"Slot":0,"Cage":3,"Present":false,"Software-Defined":false},)"
    R"({"Slot":0,"Cage":4,"Present":false,"Software-Defined":false}]})";

TEST(ConformanceTableTest, StatesDocumentsAreJudgedByMembersOrderAndTypes)
{
    // One table judges all the rows, so a verdict must not depend on the messages checked before
    // it.
    const auto table = RackdStatesTable();
    // The departing HwmVolume rows each change one thing in the conforming first row, so a report
    // can be put down to that change. The 4-byte video lines frame passes its length explicitly:
    // built from the literal alone, the string would stop at the first NUL and hold 2 bytes. The
    // decimal text "65536" is a frame of 5 bytes, which is the number its report gives.
    const std::vector<Row> rows = {
        {"volume as described", {"HwmVolume", R"({"Value":511,"ValueInPrcnt":4995,"Mute":false,"DimCut":0})"}, ""},
        {"members out of order", {"HwmVolume", R"({"ValueInPrcnt":4995,"Value":511,"Mute":false,"DimCut":0})"},
         "out of order"},
        {"a member missing", {"HwmVolume", R"({"Value":511,"ValueInPrcnt":4995,"DimCut":0})"}, "\"Mute\" is missing"},
        {"a flag written as a number", {"HwmVolume", R"({"Value":511,"ValueInPrcnt":4995,"Mute":0,"DimCut":0})"},
         "$.Mute: expected a boolean"},
        {"a negative register value", {"HwmVolume", R"({"Value":-1,"ValueInPrcnt":4995,"Mute":false,"DimCut":0})"},
         "$.Value: expected an unsigned integer"},
        {"a member the format lacks",
         {"HwmBalance", R"({"Value":511,"ValueInPrcntForLeft":4995,"Extra":1})"}, "\"Extra\" is not in the format"},
        {"a member twice", {"HwmBalance", R"({"Value":511,"Value":511,"ValueInPrcntForLeft":4995})"}, "twice"},
        {"probes configuration (blanks around the colons)",
         {"HwmProbesConf",
          R"({"NoBarviewSets" : 1, "ChannelsPerBarviewSet" : 16, "NoProbesMetersSets" : 4, "ChannelsPerProbeMetersSet" : 16})"},
         ""},
        {"encoder state",
         {"HwmEncoderState_Left-Top",
          R"({"CountAbsolute":-3,"CountChange":-1,"SwitchAbsolute":4,"SwitchChange":1,"PressedCount":0,"ReleasedCount":0,"RotaryNo":2})"},
         ""},
        {"encoder state of a position that does not exist",
         {"HwmEncoderState_Middle", R"({"CountAbsolute":0})"}, "not in the conformance table"},
        {"not JSON", {"HwmHeadPhoneStatus", "{"}, "not JSON"},
        {"two text frames", {"HwmHeadPhoneStatus", R"({"IsHeadPhonePlugged":true,"SpeakerMute":0})", "{}"},
         "2 frames after the topic"},
        {"SFP flow status with a 2110 module", {"HwmSfpFlowStatus", kFlowStatus2110}, ""},
        {"SFP flow status of three cages", {"HwmSfpFlowStatus", R"({"SfpInfo":[]})"}, "0 elements, expected 4"},
        {"SFP write status with an unknown text",
         {"HwmSfpWriteReqStatus", R"({"Slot":0,"Cage":1,"StatusCode":0,"StatusCodeStr":"Fine","CmdTS":-5})"},
         "\"Fine\" is not one the format allows"},
        {"Dolby channels: 16 texts", {"HwmDolbyDetectionStatus", R"(["PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","Dolby","Zoomable"])"}, ""},
        {"Dolby channels: 15 texts", {"IOMXHwmDolbyDetectionStatus_1", R"(["PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM","PCM"])"}, "15 elements"},
        {"video lines as one 4-byte frame", {"HwmDlbZoomVideoLinesBin", std::string("\x65\x04\0\0", 4)}, ""},
        {"video lines as decimal text", {"HwmDlbZoomVideoLinesBin", "65536"}, "holds 5 bytes, expected 4"},
        {"an unknown topic", {"HwmSomethingElse", "{}"}, "not in the conformance table"},
        {"a message without frames", {}, "without frames"},
    };
    for (const Row& row : rows) {
        const std::string departure = table->Check(row.frames);
        // Conforming rows need a branch of their own: find("") returns 0 for any string, so the
        // substring test below would accept whatever report came back.
        if (std::string(row.departure).empty())
            EXPECT_EQ(departure, "") << row.what;
        else
            EXPECT_NE(departure.find(row.departure), std::string::npos) << row.what << ": " << departure;
    }
}

TEST(ConformanceTableTest, BinaryMessagesAreJudgedByFrameCountAndSizes)
{
    // Sizes of the six payload frames in order; with the topic in front the message has seven
    // frames.
    const std::vector<size_t> meterData = {32, 32, 4, 4, 4, 4};
    std::vector<std::string> good = {"MeterData"};
    for (size_t n : meterData)
        good.push_back(Bytes(n));
    // Each departing variant starts as a copy of the good message, so it differs from it in one
    // place only.
    std::vector<std::string> shortPeaks = good;
    // Index 1 is the first payload frame, as index 0 holds the topic. The report numbers frames
    // from 1 and includes the topic, hence "frame 2".
    shortPeaks[1] = Bytes(30);
    std::vector<std::string> lastMissing = good;
    // Six payload frames become five; this report leaves the topic out of its count, unlike the
    // frame number above.
    lastMissing.pop_back();

    const auto table = RackdMeterDataTable();
    EXPECT_EQ(table->Check(good), "");
    EXPECT_NE(table->Check(shortPeaks).find("frame 2 holds 30 bytes, expected 32"), std::string::npos);
    EXPECT_NE(table->Check(lastMissing).find("5 frames after the topic, expected 6"), std::string::npos);
    // Changes the message in place, so the check of the good one has to come first. The payload
    // stays the same: this table refuses it and the probe's table accepts it, which shows that the
    // topic alone decides.
    good[0] = "ProbeMeterData-1";
    EXPECT_NE(table->Check(good).find("not in the conformance table"), std::string::npos)
        << "the probe's meter data belongs to its own socket";
    EXPECT_EQ(RackdProbeMeterDataTable()->Check(good), "");

    EXPECT_EQ(RackdProgrammeLoudnessTable()->Check({"LoudnessDspData", Bytes(2), Bytes(8)}), "");
    // The same two frames swapped, ten bytes either way: sizes are matched by position, not by
    // their sum.
    EXPECT_NE(RackdProgrammeLoudnessTable()->Check({"LoudnessDspData", Bytes(8), Bytes(2)}), "");
    EXPECT_EQ(RackdProbeLoudnessTable()->Check({"IOMXLoudnessDspData_1", Bytes(2), Bytes(8)}), "");
    // Only the suffix differs from the line above, so the refusal must come from the topic and not
    // from the frames.
    EXPECT_NE(RackdProbeLoudnessTable()->Check({"IOMXLoudnessDspData_2", Bytes(2), Bytes(8)}), "");
}

TEST(ConformanceTableTest, PrefixEntriesServeNumberedFamiliesAndExactEntriesWin)
{
    cConformanceTable table;
    // The topic "ProbeExact" also begins with the family's prefix, so both entries fit it. The two
    // shapes have no member in common, so the verdict tells which entry was used.
    table.JsonFamily("Probe", Object({Member("A", Int())})).Json("ProbeExact", Object({Member("B", Bool())}));
    EXPECT_EQ(table.Check({"Probe-3", R"({"A":1})"}), "");
    EXPECT_EQ(table.Check({"ProbeExact", R"({"B":true})"}), "");
    // This body fits the family's shape; an empty report would mean that the prefix entry had won
    // over the exact one.
    EXPECT_NE(table.Check({"ProbeExact", R"({"A":1})"}), "");
    // A topic shorter than the prefix is no member of the family, although "Probe" begins with it.
    EXPECT_NE(table.Check({"Prob", R"({"A":1})"}), "");
}

TEST(ConformanceTableTest, OptionalMembersMayBeLeftOutButNotReordered)
{
    // B stands between two required members, so leaving it out and moving it are different cases.
    const JsonShapePtr shape = Object({Member("A", Int()), Optional("B", Int()), Member("C", Int())});
    EXPECT_EQ(shape->Check(R"({"A":1,"C":3})"), "");
    EXPECT_EQ(shape->Check(R"({"A":1,"B":2,"C":3})"), "");
    // All the members are present with the right types; their order alone makes this a departure.
    EXPECT_NE(shape->Check(R"({"A":1,"C":3,"B":2})"), "");
    EXPECT_NE(shape->Check(R"({"B":2,"C":3})"), "");
}

TEST(ConformanceTableTest, DeeplyNestedTextIsJudgedWithoutRecursion)
{
    // Valid JSON, 100000 arrays deep. Code that took a stack frame for each level could run out of
    // stack here. The outermost value is an array, so the report expected below is about the type
    // of the root.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_NE(Object({})->Check(deep).find("expected an object"), std::string::npos);
}

} // namespace
