// Scenarios of the SFP stack on the simulated board: cages settling, read
// passes for each module kind, removal and insertion, and the documents the
// manager publishes, read on a real SUB socket.

#include "SfpBench.h"

#include "Sfp.h"
#include "SfpStates.h"

#include <cerrno>
#include <cstring>

namespace {

// Drives the SFP manager through simulated time and checks cage states, decoded records and
// published JSON for empty, plain, ST 2110 and ST 2022 cages. A test builds its board with Start,
// advances it with RunMs or RunUntil, and may change a module through ModuleInput on the way.
// Published empties the sink, so calling it just before a pass ends isolates the messages of that
// pass. The golden helpers hold complete JSON texts that are compared as strings, so key order and
// number format count too.
constexpr uint32_t kSettleMs = 16000; // 16 equal detect samples, one a second

class SfpManagerTest : public cSfpBench
{
protected:
    // Tests number cages 1..4, while the manager's Cage, CageInfo and DetectValue take 0..3.
    const cSfp& Cage(int cage) { return *mpManager->Cage(cage - 1); }
    // Runs until the cage has published and its read cycle reached state.
    bool RunToState(int cage, int state, uint32_t maxMs = 150000)
    {
        // The state is sampled before each 100 ms step, so a cage already in the state returns
        // true with no time passing. A state entered and left within one Update call is not seen.
        return RunUntil([&] { return Cage(cage).State() == state; }, maxMs);
    }
};

// printf format: the only conversion is the cage number, 1..4.
const char* const kEmptyCage =
    R"({"Slot":0,"Cage":%d,"Present":false,"Software-Defined":false})";

std::string EmptyCage(int cage)
{
    char buf[96];
    // With a one-digit cage the text is 60 characters and a terminator, well inside the 96 bytes.
    std::snprintf(buf, sizeof buf, kEmptyCage, cage);
    return buf;
}

TEST_F(SfpManagerTest, EmptyCagesSettleAfterSixteenSecondsAndPublishFourBasicObjects)
{
    Start({});
    // 15 s give 15 Update calls, one sample short of the 16 the filter needs. Until then the
    // detect value reads 2 and nothing may be published.
    RunMs(kSettleMs - 1000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE);
    EXPECT_EQ(mpManager->DetectValue(0), 2);
    EXPECT_TRUE(Published().empty());
    RunMs(1000); // second 16: the filters settle
    // Both cages are empty, yet cage 1 settles at 1 and cage 4 at 0: the settled value depends on
    // the cage.
    EXPECT_EQ(mpManager->DetectValue(0), 1);
    EXPECT_EQ(mpManager->DetectValue(3), 0);
    // An empty cage ends its cycle in SFP_FINISH; the tests with a module wait for
    // SFP_POST_PUBLISH_WAIT instead.
    ASSERT_TRUE(RunToState(1, SFP_FINISH, 5000));
    EXPECT_EQ(Cage(4).State(), SFP_FINISH);
    const std::vector<std::string> flows = Of(Published(), "HwmSfpFlowStatus");
    // back() on an empty vector is undefined, so the test has to stop here if nothing was
    // published.
    ASSERT_FALSE(flows.empty());
    EXPECT_EQ(flows.back(), "{\"SfpInfo\":[" + EmptyCage(1) + "," + EmptyCage(2) + "," + EmptyCage(3) + "," +
                                EmptyCage(4) + "]}");
    EXPECT_STREQ(mpManager->CageInfo(0).hw.descrShort, "Empty");
    EXPECT_STREQ(mpManager->CageInfo(0).name, "Cage 1");
    EXPECT_FALSE(mpManager->Enabled(1)); // no SFP option card
}

TEST_F(SfpManagerTest, InsertedModuleIsReadAfterTheFilterSettlesAgain)
{
    // The module is in the profile from the start but not inserted, so cage 1 first settles as
    // empty and ModuleInput can insert it later.
    Start({{1, "st2110", "\"present\": false"}});
    ASSERT_TRUE(RunToState(1, SFP_FINISH, 20000));
    ModuleInput(1, {"insert"});
    // Any 1000 ms hold exactly one Update call, so the cage has one chance to notice the
    // insertion.
    RunMs(1000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE); // within one call
    EXPECT_EQ(mpManager->DetectValue(0), 2);
    // 14 more samples after the first make 15, still one short of the 16 needed, so the cage must
    // still be waiting.
    RunMs(kSettleMs - 2000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE);
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 20000));
    EXPECT_EQ(mpManager->CageInfo(0).present, 1);
    EXPECT_STREQ(mpManager->CageInfo(0).hw.vendorPn, "EB22LC2B-SN");
}

TEST_F(SfpManagerTest, St2110PassesPublishIdentityFirstAndFlowsFromTheSecondPass)
{
    Start({{1, "st2110"}});
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 40000));
    const SfpCageInfo_s& info = mpManager->CageInfo(0);
    EXPECT_EQ(info.present, 1);
    EXPECT_EQ(info.hw.hwApproved, 1);
    EXPECT_EQ(info.hw.swDefined, 1);
    EXPECT_STREQ(info.hw.vendorName, "EMBRIONIX");
    EXPECT_STREQ(info.hw.vendorRev, "B2");
    EXPECT_STREQ(info.hw.descrShort, "Software-Defined");
    EXPECT_EQ(info.vitals.temperature.miCurrent, 42); // 41.5 C rounds away from zero
    EXPECT_EQ(info.vitals.supply.miCurrent, 3300);
    EXPECT_STREQ(info.ipStatus.hostName, "sfp-sim-module-01"); // all 17 bytes of the field
    const uint8_t ip[4] = {192, 0, 2, 10};
    EXPECT_EQ(std::memcmp(info.ipStatus.ip, ip, 4), 0);
    EXPECT_EQ(info.fpgaSw.functionId, 4u);
    EXPECT_EQ(info.personalities[0].id, 16u);
    EXPECT_EQ(info.personalities[0].versionMajor, 2);
    EXPECT_STREQ(info.personalities[2].descrShort, "Empty");
    EXPECT_TRUE(mpManager->HasNewData());
    // The first pass reads no flow page.
    std::string first = Of(Published(), "HwmSfpFlowStatus").back();
    // The closing brace right after EnableFlow is part of the searched text: it shows that the
    // video flow carries no network settings yet.
    EXPECT_NE(first.find("\"Signals\":{\"Flows\":{\"Primary\":[{\"Flow\":\"Video\",\"EnableFlow\":false}"),
              std::string::npos)
        << first;
    // The second pass reads the reference clock, video, audio and decoder pages.
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_PARSE_DECOUTPUT_PAGE; }, 150000));
    // The wait for the decoder page has to come first. The cage already reached
    // SFP_POST_PUBLISH_WAIT in the first pass, and RunToState alone could return at once with the
    // old records.
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 5000));
    EXPECT_EQ(Cage(1).Video().VideoFormatText(), "1080i59.94");
    EXPECT_EQ(Cage(1).Audio().mRecords[0].numChannels, 8);
    EXPECT_EQ(Cage(1).RefClk().mRecord.domainNumber, 127);
}

TEST_F(SfpManagerTest, ModulesOutsideTheCageTableAreNotApproved)
{
    // The same part sits in cages 1 and 4, so a different verdict can come only from the cage's
    // own approval table. Cage 4 spells it in lower case to show that case is ignored.
    Start({{1, "plain", R"("vendorName": "FINISAR CORP.", "vendorPn": "FTLF1323P1BTR")"},
           {4, "plain", R"("vendorName": "finisar corp.", "vendorPn": "ftlf1323p1btr")"}});
    ASSERT_TRUE(RunToState(4, SFP_POST_PUBLISH_WAIT, kSettleMs + 10000));
    EXPECT_EQ(mpManager->CageInfo(0).hw.hwApproved, 0);
    EXPECT_STREQ(mpManager->CageInfo(0).hw.descrShort, "Unknown");
    EXPECT_EQ(mpManager->CageInfo(3).hw.hwApproved, 1); // cage 4 lists it, case aside
    EXPECT_STREQ(mpManager->CageInfo(3).hw.descrShort, "MADI Optical");
    // The module reports this name in lower case; after a match the record holds the spelling of
    // the table.
    EXPECT_STREQ(mpManager->CageInfo(3).hw.vendorName, "FINISAR CORP.");
}

TEST_F(SfpManagerTest, RemovalDuringAPageSwitchRestartsTheCageAndForgetsItsFlows)
{
    Start({{1, "st2110"}});
    ModuleInput(1, {"page-stuck", "0x90"}); // the video page never loads
    // The stuck page holds the cage in this state, which gives the test a sure moment to pull the
    // module in the middle of a switch.
    ASSERT_TRUE(RunToState(1, SFP_WAIT_VIDFLOW_PAGE_SWITCH));
    ModuleInput(1, {"remove"});
    RunMs(1000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE);
    EXPECT_EQ(mpManager->DetectValue(0), 2);
    EXPECT_FALSE(Cage(1).Published());
    // The restart leaves 0xFF, which is neither disabled (0) nor enabled (1), so values of the
    // removed module cannot pass for those of the next one.
    EXPECT_EQ(Cage(1).Video().mRecord.flowEnable, 0xFF);
    EXPECT_EQ(Cage(1).RefClk().mRecord.domainNumber, 0xFF);
    // The removal already used one sample, so 15 more settle the filter; the extra 5 s cover the
    // rest of the cycle.
    ASSERT_TRUE(RunToState(1, SFP_FINISH, kSettleMs + 5000));
    EXPECT_EQ(mpManager->CageInfo(0).present, 0);
}

TEST_F(SfpManagerTest, APageThatNeverLoadsEndsInTheErrorStateAndTheCycleGoesOn)
{
    Start({{1, "st2110"}});
    ModuleInput(1, {"page-stuck", "0x84"});
    // Reaching the wait state before the clock is measured makes the 40 s limit below cover the
    // three windows of 10 s, with 10 s to spare.
    ASSERT_TRUE(RunToState(1, SFP_WAIT_CONTROLLER_PAGE_SWITCH, 30000));
    // Three 10 s windows (new method, old method, new method), then the error.
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() != SFP_WAIT_CONTROLLER_PAGE_SWITCH; }, 40000));
    EXPECT_EQ(Cage(1).PageState(), SFP_PC_ERROR);
    EXPECT_EQ(Cage(1).State(), SFP_SWITCH_PAGE_PROGRAM); // the program page is still read
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 20000));
    // This id comes from the program page, so one failed page does not cost the cage what the
    // other pages hold.
    EXPECT_EQ(mpManager->CageInfo(0).personalities[0].id, 16u);
}

TEST_F(SfpManagerTest, ADiagnosticAreaThatStoppedAnsweringIsReadAgain)
{
    Start({{1, "st2110"}});
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 40000));
    // Silent long enough for the I2C layer to declare device B dead (15
    // counted failures), then answering again.
    const int diag = mpSim->Image().FindSlot(SfpCageSegment(1), 0x51);
    // The fault is placed on address 0x51 only; the identity device at 0x50 keeps answering, so
    // the cage still counts as occupied.
    ASSERT_GE(mpSim->Image().AddFault(diag, -1, SimFault_Any, 15, EIO), 0);
    // The new value is set while the device fails. The default reading is 42, so 55 can appear
    // only through a read made after the recovery.
    ModuleInput(1, {"temperature", "55"});
    EXPECT_TRUE(RunUntil([&] { return Cage(1).Info().vitals.temperature.miCurrent == 55; }, 150000));
}

// A bare member without outer braces, spliced into both golden objects; the text around it
// supplies the commas.
const char* const kNetworkConfig =
    R"("Network Config":{"Name":"sfp-sim-module-01","Mac":"02:00:5e:10:00:01","Address":"192.0.2.10",)"
    R"("Mask":"255.255.255.0","Gateway":"192.0.2.1","Dhcp":false,"DhcpSuccess":false})";
// Shared by the enabled flows of both golden objects, again without surrounding commas.
const char* const kFilter =
    R"("Filter":{"SourceIP":false,"SourcePort":false,"DestinationIP":true,"DestinationPort":true,)"
    R"("DestinationMAC":false,"VLANTag":false})";

// The module's default pages (see SimSfpModule.cpp) as the cage publishes them.
std::string Golden2110Cage()
{
    // An enabled flow carries its network settings, filter and format members, while a disabled
    // one shrinks to its name and a false flag, as Audio 2 to 4 show. Audio flows are listed even
    // when disabled, so the array has five entries.
    return std::string(R"({"Slot":0,"Cage":1,"Present":true,"Software-Defined":true,)") +
           R"("Personality":{"Id":16,"Approved":true,"Version":"2.1","Tag":"0x16020100","Tamsk Pn":"INVENTED-PS-16",)" +
           R"("Descr Short":"SMPTE-2110","Descr Long":"SMPTE-2110, 1-channel"},)" + kNetworkConfig +
           R"(,"Signals":{"Flows":{"Primary":[)" +
           R"({"Flow":"Video","EnableFlow":true,"NetworkSettings":{"SourceIP":"192.0.2.50","DestinationIP":"239.1.1.1",)" +
           R"("IGMPSrcIP":"0.0.0.0","DestinationMAC":"01:00:5e:01:01:01","DestinationPort":5004,"SourcePort":5004,)" +
           R"("VLANTag":0,"PacketCount":123457},)" + kFilter +
           R"(,"SenderType":"Narrow","SequenceError":0,"VideoFormat":"1080i59.94"},)" +
           R"({"Flow":"Audio 1","EnableFlow":true,"NetworkSettings":{"SourceIP":"192.0.2.50",)" +
           R"("DestinationIP":"239.1.1.2","IGMPSrcIP":"0.0.0.0","DestinationMAC":"01:00:5e:01:01:02",)" +
           R"("DestinationPort":5006,"SourcePort":5006,"VLANTag":0,"PacketCount":123458},)" + kFilter +
           R"(,"NumberOfSDIChannels":8,"SamplingRate":48000,"AudioPacketTime":"1ms","AudioFormat":"UnCompressed"},)" +
           R"({"Flow":"Audio 2","EnableFlow":false},{"Flow":"Audio 3","EnableFlow":false},)" +
           R"({"Flow":"Audio 4","EnableFlow":false}]},)" +
           R"("PTP":{"PTPStatus":"Fine Locked","PTPMode":"Multicast","PTPPresence":"Present","PTPMaster":"Automatic",)" +
           R"("GMID":"00-1b-21-ff-fe-5a-01-02","DomainNumber":127,"DSCP":46,"VlanID":0},)" +
           R"("Reference":{"OffsetMode":"uSecond units","uSecondUnits":0,"AudioDelay":0}}})";
}

std::string Golden2022Cage(int cage)
{
    // The cage number is a parameter because the module is tested in cage 1 and in cage 3. Unlike
    // the 2110 object, this one has no PTP or Reference member. Tag is printed with eight hex
    // digits, leading zero kept.
    return std::string(R"({"Slot":0,"Cage":)") + std::to_string(cage) +
           R"(,"Present":true,"Software-Defined":true,)" +
           R"("Personality":{"Id":2,"Approved":true,"Version":"1.4","Tag":"0x02010400","Tamsk Pn":"INVENTED-PS-02",)" +
           R"("Descr Short":"SMPTE-2022-6","Descr Long":"SMPTE-2022-6 decap, 1-channel"},)" + kNetworkConfig +
           R"(,"Signals":{"Flows":{"Primary":[{"Flow":"2022","EnableFlow":true,"NetworkSettings":)" +
           R"({"SourceIP":"192.0.2.50","DestinationIP":"239.1.1.9","IGMPSrcIP":"0.0.0.0",)" +
           R"("DestinationMAC":"01:00:5e:01:01:09","DestinationPort":5000,"SourcePort":5000,"VLANTag":0,)" +
           R"("PacketCount":123465},)" + kFilter +
           R"(,"VideoFormat":"HD-1920x1080i59.94","isAlive":true,"DataGramRate":43981}]}}})";
}

// The cage objects of the last "HwmSfpFlowStatus" published.
std::vector<std::string> CageObjects(const std::vector<std::string>& flows)
{
    std::vector<std::string> out;
    // Missing or malformed input gives an empty list, so the size check in the caller fails
    // instead of an index running past the end.
    if (flows.empty())
        return out;
    rapidjson::Document d;
    d.Parse(flows.back().c_str());
    if (!d.IsObject() || !d.HasMember("SfpInfo") || !d["SfpInfo"].IsArray())
        return out;
    // RapidJSON keeps members in document order and this Writer adds no white space, so each
    // string can be compared with a golden text directly.
    for (const rapidjson::Value& v : d["SfpInfo"].GetArray()) {
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        v.Accept(w);
        out.push_back(sb.GetString());
    }
    return out;
}

TEST_F(SfpManagerTest, GoldenFlowStatusOfA2110ModuleInTheKeyOrderOfTheMessage)
{
    Start({{1, "st2110"}});
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_PARSE_DECOUTPUT_PAGE; }, 150000));
    (void)Published();
    // The sink was emptied while the cage was at the decoder page, so what is collected now
    // belongs to the end of the flow pass, and exactly one message is expected.
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 5000));
    const std::vector<std::string> flows = Of(Published(), "HwmSfpFlowStatus");
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows[0], "{\"SfpInfo\":[" + Golden2110Cage() + "," + EmptyCage(2) + "," + EmptyCage(3) + "," +
                            EmptyCage(4) + "]}");
}

TEST_F(SfpManagerTest, GoldenFlowStatusOfA2022Module)
{
    Start({{1, "st2022"}});
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_PARSE_2022DEC_PAGE; }, 150000));
    // The first pass also ends in this state, so the wait for the 2022 page above is what makes
    // this the publish after the flow was read.
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 5000));
    // The sink still holds the messages of earlier passes; CageObjects looks only at the last one.
    const std::vector<std::string> cages = CageObjects(Of(Published(), "HwmSfpFlowStatus"));
    ASSERT_EQ(cages.size(), 4u);
    EXPECT_EQ(cages[0], Golden2022Cage(1));
}

TEST_F(SfpManagerTest, APlainModuleGivesOnlyTheFourBasicKeys)
{
    Start({{1, "plain"}});
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 30000));
    const std::vector<std::string> cages = CageObjects(Of(Published(), "HwmSfpFlowStatus"));
    ASSERT_EQ(cages.size(), 4u);
    // A present module that is not software-defined adds no Personality, Network Config or Signals
    // member; only Present differs from an empty cage.
    EXPECT_EQ(cages[0], R"({"Slot":0,"Cage":1,"Present":true,"Software-Defined":false})");
    EXPECT_STREQ(mpManager->CageInfo(0).hw.descrShort, "SDI");
}

TEST_F(SfpManagerTest, TwoCagesWithDifferentModulesPublishTheirOwnFlows)
{
    // The second argument fits the SFP option card. Without it cage 2 is not enabled, as the empty
    // board test shows.
    Start({{2, "st2110"}, {3, "st2022"}}, true);
    ASSERT_TRUE(mpManager->Enabled(1));
    ASSERT_TRUE(mpManager->Enabled(2));
    ModuleInput(2, {"poke", "0x90", "0x8f", "239", "2", "2", "2"}); // cage 2's own video group
    // The two cages run their own cycles, so both records have to be filled before the message is
    // examined.
    ASSERT_TRUE(RunUntil(
        [&] { return Cage(2).Video().mRecord.flowEnable == 1 && Cage(3).Flow2022().mRecord.enabled == 1; }, 200000));
    // A record is filled before its pass publishes, so cage 2 gets time to reach the publish.
    ASSERT_TRUE(RunToState(2, SFP_POST_PUBLISH_WAIT, 60000));
    const std::vector<std::string> cages = CageObjects(Of(Published(), "HwmSfpFlowStatus"));
    ASSERT_EQ(cages.size(), 4u);
    EXPECT_NE(cages[1].find(R"({"Flow":"Video","EnableFlow":true,"NetworkSettings":{"SourceIP":"192.0.2.50",)"
                            R"("DestinationIP":"239.2.2.2")"),
              std::string::npos)
        << cages[1];
    // Cage 2 must not show the flow kind of its neighbour in cage 3.
    EXPECT_EQ(cages[1].find("\"2022\""), std::string::npos);
    EXPECT_EQ(cages[2], Golden2022Cage(3));
    EXPECT_EQ(cages[0], EmptyCage(1));
    // Cage 3 keeps its own video record: no 2110 video page was read there.
    EXPECT_EQ(Cage(3).Video().mRecord.flowEnable, 0);
}

} // namespace
