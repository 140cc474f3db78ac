// Scenarios of the SFP stack on the simulated board: cages settling, read
// passes for each module kind, removal and insertion, and the documents the
// manager publishes, read on a real SUB socket.

#include "SfpBench.h"

#include "Sfp.h"
#include "SfpStates.h"

#include <cstring>

namespace {

constexpr uint32_t kSettleMs = 16000; // 16 equal detect samples, one a second

class SfpManagerTest : public cSfpBench
{
protected:
    const cSfp& Cage(int cage) { return *mpManager->Cage(cage - 1); }
    // Runs until the cage has published and its read cycle reached state.
    bool RunToState(int cage, int state, uint32_t maxMs = 150000)
    {
        return RunUntil([&] { return Cage(cage).State() == state; }, maxMs);
    }
};

const char* const kEmptyCage =
    R"({"Slot":0,"Cage":%d,"Present":false,"Software-Defined":false})";

std::string EmptyCage(int cage)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, kEmptyCage, cage);
    return buf;
}

TEST_F(SfpManagerTest, EmptyCagesSettleAfterSixteenSecondsAndPublishFourBasicObjects)
{
    Start({});
    RunMs(kSettleMs - 1000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE);
    EXPECT_EQ(mpManager->DetectValue(0), 2);
    EXPECT_TRUE(Published().empty());
    RunMs(1000); // second 16: the filters settle
    EXPECT_EQ(mpManager->DetectValue(0), 1);
    EXPECT_EQ(mpManager->DetectValue(3), 0);
    ASSERT_TRUE(RunToState(1, SFP_FINISH, 5000));
    EXPECT_EQ(Cage(4).State(), SFP_FINISH);
    const std::vector<std::string> flows = Of(Published(), "HwmSfpFlowStatus");
    ASSERT_FALSE(flows.empty());
    EXPECT_EQ(flows.back(), "{\"SfpInfo\":[" + EmptyCage(1) + "," + EmptyCage(2) + "," + EmptyCage(3) + "," +
                                EmptyCage(4) + "]}");
    EXPECT_STREQ(mpManager->CageInfo(0).hw.descrShort, "Empty");
    EXPECT_STREQ(mpManager->CageInfo(0).name, "Cage 1");
    EXPECT_FALSE(mpManager->Enabled(1)); // no SFP option card
}

TEST_F(SfpManagerTest, InsertedModuleIsReadAfterTheFilterSettlesAgain)
{
    Start({{1, "st2110", "\"present\": false"}});
    ASSERT_TRUE(RunToState(1, SFP_FINISH, 20000));
    ModuleInput(1, {"insert"});
    RunMs(1000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE); // within one call
    EXPECT_EQ(mpManager->DetectValue(0), 2);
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
    EXPECT_STREQ(info.ipStatus.hostName, "sfp-sim-module-0"); // 17 bytes, 16 kept
    const uint8_t ip[4] = {192, 0, 2, 10};
    EXPECT_EQ(std::memcmp(info.ipStatus.ip, ip, 4), 0);
    EXPECT_EQ(info.fpgaSw.functionId, 4u);
    EXPECT_EQ(info.personalities[0].id, 16u);
    EXPECT_EQ(info.personalities[0].versionMajor, 2);
    EXPECT_STREQ(info.personalities[2].descrShort, "Empty");
    EXPECT_TRUE(mpManager->HasNewData());
    // The first pass reads no flow page.
    std::string first = Of(Published(), "HwmSfpFlowStatus").back();
    EXPECT_NE(first.find("\"Signals\":{\"Flows\":{\"Primary\":[{\"Flow\":\"Video\",\"EnableFlow\":false}"),
              std::string::npos)
        << first;
    // The second pass reads the reference clock, video, audio and decoder pages.
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_PARSE_DECOUTPUT_PAGE; }, 150000));
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 5000));
    EXPECT_EQ(Cage(1).Video().VideoFormatText(), "1080i59.94");
    EXPECT_EQ(Cage(1).Audio().mRecords[0].numChannels, 8);
    EXPECT_EQ(Cage(1).RefClk().mRecord.domainNumber, 127);
}

TEST_F(SfpManagerTest, ModulesOutsideTheCageTableAreNotApproved)
{
    Start({{1, "plain", R"("vendorName": "FINISAR CORP.", "vendorPn": "FTLF1323P1BTR")"},
           {4, "plain", R"("vendorName": "finisar corp.", "vendorPn": "ftlf1323p1btr")"}});
    ASSERT_TRUE(RunToState(4, SFP_POST_PUBLISH_WAIT, kSettleMs + 10000));
    EXPECT_EQ(mpManager->CageInfo(0).hw.hwApproved, 0);
    EXPECT_STREQ(mpManager->CageInfo(0).hw.descrShort, "Unknown");
    EXPECT_EQ(mpManager->CageInfo(3).hw.hwApproved, 1); // cage 4 lists it, case aside
    EXPECT_STREQ(mpManager->CageInfo(3).hw.descrShort, "MADI Optical");
    EXPECT_STREQ(mpManager->CageInfo(3).hw.vendorName, "FINISAR CORP.");
}

TEST_F(SfpManagerTest, RemovalDuringAPageSwitchRestartsTheCageAndForgetsItsFlows)
{
    Start({{1, "st2110"}});
    ModuleInput(1, {"page-stuck", "0x90"}); // the video page never loads
    ASSERT_TRUE(RunToState(1, SFP_WAIT_VIDFLOW_PAGE_SWITCH));
    ModuleInput(1, {"remove"});
    RunMs(1000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE);
    EXPECT_EQ(mpManager->DetectValue(0), 2);
    EXPECT_FALSE(Cage(1).Published());
    EXPECT_EQ(Cage(1).Video().mRecord.flowEnable, 0xFF);
    EXPECT_EQ(Cage(1).RefClk().mRecord.domainNumber, 0xFF);
    ASSERT_TRUE(RunToState(1, SFP_FINISH, kSettleMs + 5000));
    EXPECT_EQ(mpManager->CageInfo(0).present, 0);
}

TEST_F(SfpManagerTest, APageThatNeverLoadsEndsInTheErrorStateAndTheCycleGoesOn)
{
    Start({{1, "st2110"}});
    ModuleInput(1, {"page-stuck", "0x84"});
    ASSERT_TRUE(RunToState(1, SFP_WAIT_CONTROLLER_PAGE_SWITCH, 30000));
    // Three 10 s windows (new method, old method, new method), then the error.
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() != SFP_WAIT_CONTROLLER_PAGE_SWITCH; }, 40000));
    EXPECT_EQ(Cage(1).PageState(), SFP_PC_ERROR);
    EXPECT_EQ(Cage(1).State(), SFP_SWITCH_PAGE_PROGRAM); // the program page is still read
    ASSERT_TRUE(RunToState(1, SFP_POST_PUBLISH_WAIT, 20000));
    EXPECT_EQ(mpManager->CageInfo(0).personalities[0].id, 16u);
}

} // namespace
