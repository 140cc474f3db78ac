// Write jobs of the SFP stack on the simulated module: each job with its
// status sequence and time stamp as "HwmSfpWriteReqStatus" on a real SUB
// socket, the refusals, and the flow jobs' pages.

#include "SfpBench.h"

#include "EmsetSfpIpSettings.h"
#include "Sfp.h"
#include "SfpStates.h"

#include <cerrno>
#include <cstring>

namespace {

// The expected JSON texts below contain this value literally, so a change here must be made there
// too. It does not fit in 32 bits, so a stamp cut short on its way shows up. Tests add small
// offsets to tell one request's answers from another's.
constexpr int64_t kTs = 1718000000123;

IpSet_s Ip(const char* address, const char* mask, const char* gateway, bool dhcp = false)
{
    // The zeroed struct and the size minus one in each copy keep every text terminated. The texts
    // are not checked here, so malformed addresses reach the manager as they are.
    IpSet_s s{};
    std::strncpy(s.IpAddress, address, sizeof s.IpAddress - 1);
    std::strncpy(s.Netmask, mask, sizeof s.Netmask - 1);
    std::strncpy(s.Gateway, gateway, sizeof s.Gateway - 1);
    s.IsDHCP = dhcp;
    return s;
}

struct Status_t {
    int cage;
    int code;
    int64_t ts;
    // Comparing whole lists of these checks the number, order, cage and stamp of the statuses in
    // one expectation.
    bool operator==(const Status_t& o) const { return cage == o.cage && code == o.code && ts == o.ts; }
};

void PrintTo(const Status_t& s, std::ostream* os) { *os << "{cage " << s.cage << " code " << s.code << " ts " << s.ts << "}"; }

// The module's defaults, as the model documents them: what a preset that
// changes nothing would ask for.
SfpVideoFlowReq_t CurrentVideo()
{
    // Fields not set here stay zero, and that is part of the baseline. A value that differs from
    // the module's page would cause an extra write and upset the tests that expect just their own
    // change.
    SfpVideoFlowReq_t v{};
    v.enable = 1;
    std::strcpy(v.dstIp, "239.1.1.1");
    std::strcpy(v.srcIp, "192.0.2.50");
    v.srcPort = v.dstPort = 5004;
    v.filter = SFP_FILTER_DST_IP | SFP_FILTER_DST_PORT;
    std::strcpy(v.videoFormat, "1080i59.94");
    return v;
}

void CurrentAudio(SfpAudioFlowReq_t audio[kSfpAudioFlows])
{
    // The parameter is really a pointer, so sizeof audio would give the pointer's size; the length
    // has to come from the element count.
    std::memset(audio, 0, sizeof(SfpAudioFlowReq_t) * kSfpAudioFlows);
    audio[0].enable = 1;
    std::strcpy(audio[0].dstIp, "239.1.1.2");
    std::strcpy(audio[0].srcIp, "192.0.2.50");
    audio[0].srcPort = audio[0].dstPort = 5006;
    audio[0].channels = 8;
    audio[0].filter = SFP_FILTER_DST_IP | SFP_FILTER_DST_PORT;
}

SfpRefClockReq_t CurrentPtp()
{
    SfpRefClockReq_t p{};
    p.domainNumber = 127;
    p.dscp = 46;
    return p;
}

class SfpWriteJobTest : public cSfpBench
{
protected:
    // Cages count from 1 here, as in the published documents, while the manager's calls count from
    // 0: a request for index 0 is answered with "Cage":1.
    const cSfp& Cage(int cage) { return *mpManager->Cage(cage - 1); }

    // A 2110 module in cage 1 whose flow pages have been read once.
    void StartWithFlowsRead()
    {
        Start({{1, "st2110"}});
        // The first read pass skips the flow pages, so waiting for the publication alone would
        // stop one pass too early. The decoder page is parsed in the second pass, and the next
        // wait then sees that pass published.
        ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_PARSE_DECOUTPUT_PAGE; }, 200000));
        ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_POST_PUBLISH_WAIT; }, 5000));
        // Flow requests are ignored while flows are disabled. The publications so far are then
        // dropped, so that a test reads just what its own requests cause.
        mpManager->SetFlowsEnabled(true);
        (void)Published();
    }
    void StartFirstPass()
    {
        Start({{1, "st2110"}});
        ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_POST_PUBLISH_WAIT; }, 100000));
        (void)Published();
    }
    // Write state 0 means that no job is running, which is also what a refused request leaves
    // behind. A true result therefore does not prove that a job ran; the tests check the statuses
    // or the module as well.
    bool RunJob() { return RunUntil([&] { return Cage(1).WriteState() == 0; }, 60000); }

    std::vector<Status_t> Statuses(const std::vector<SfpMessage_t>& all)
    {
        std::vector<Status_t> out;
        for (const std::string& json : Of(all, "HwmSfpWriteReqStatus")) {
            rapidjson::Document d;
            d.Parse(json.c_str());
            EXPECT_TRUE(d.IsObject() && d["Cage"].IsUint() && d["StatusCode"].IsUint() && d["CmdTS"].IsInt64())
                << json;
            // An EXPECT does not leave the function, and a member lookup on something that is not
            // an object would trip RapidJSON's own assertion, so such a document is skipped after
            // it has been reported.
            if (!d.IsObject())
                continue;
            out.push_back({int(d["Cage"].GetUint()), int(d["StatusCode"].GetUint()), d["CmdTS"].GetInt64()});
        }
        return out;
    }
    std::vector<int> Codes(const std::vector<SfpMessage_t>& all)
    {
        std::vector<int> out;
        for (const Status_t& s : Statuses(all))
            out.push_back(s.code);
        return out;
    }
    void ExpectIp(const uint8_t* bytes, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
    {
        const uint8_t want[4] = {a, b, c, d};
        EXPECT_EQ(std::memcmp(bytes, want, 4), 0) << int(bytes[0]) << "." << int(bytes[1]) << "." << int(bytes[2])
                                                  << "." << int(bytes[3]);
    }
};

TEST_F(SfpWriteJobTest, IpJobReportsProgressThenOkUnderTheRequestTimeStampAndCommits)
{
    StartFirstPass();
    mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.254"), kTs);
    // One second is too short for the job to finish, so the next two checks see it at work.
    RunMs(1000);
    EXPECT_NE(Cage(1).WriteState(), 0);
    EXPECT_EQ(Cage(1).State(), SFP_GET_VITALS); // the read cycle stands still meanwhile
    ASSERT_TRUE(RunJob());
    const std::vector<SfpMessage_t> all = Published();
    EXPECT_EQ(Statuses(all), (std::vector<Status_t>{{1, 1, kTs}, {1, 1, kTs}, {1, 1, kTs}, {1, 0, kTs}}));
    EXPECT_EQ(Of(all, "HwmSfpWriteReqStatus").front(),
              R"({"Slot":0,"Cage":1,"StatusCode":1,"StatusCodeStr":"In Progress","CmdTS":1718000000123})");
    EXPECT_EQ(Of(all, "HwmSfpWriteReqStatus").back(),
              R"({"Slot":0,"Cage":1,"StatusCode":0,"StatusCodeStr":"OK","CmdTS":1718000000123})");
    EXPECT_FALSE(Of(all, "HwmSfpFlowStatus").empty()); // the job ends with a publication
    SimSfpModuleState_t& m = Module(1);
    EXPECT_EQ(m.commits, 1u);
    EXPECT_EQ(m.unlocked, 0);
    // The array holds the upper half of a page, registers 0x80 and up, so the register minus 0x80
    // is the index: 0x8B gives 11 for the first address byte and 0x93 gives 19 for the gateway.
    ExpectIp(&m.pages[0][0x8B - 0x80], 192, 0, 2, 77);
    ExpectIp(&m.pages[0][0x93 - 0x80], 192, 0, 2, 254);
    // This is the driver's view rather than the module's: the cage information already carries the
    // new address when the job ends.
    ExpectIp(Cage(1).Info().ipStatus.ip, 192, 0, 2, 77);

    // The same settings again: answered at once, nothing written.
    mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.254"), kTs + 1);
    // No time has run since the request, so the OK comes from within the call and no job was
    // started. The unlock count stays at the one from the first job.
    EXPECT_EQ(Cage(1).WriteState(), 0);
    EXPECT_EQ(Statuses(Published()), (std::vector<Status_t>{{1, 0, kTs + 1}}));
    EXPECT_EQ(m.unlocks, 1u);
}

TEST_F(SfpWriteJobTest, InvalidIpSettingsAreRefusedBeforeAnythingIsWritten)
{
    StartFirstPass();
    const IpSet_s bad[] = {
        Ip("0.0.0.0", "255.255.255.0", "192.0.2.1"),
        Ip("192.0.2.77", "255.0.255.0", "192.0.2.1"),
        Ip("192.0.2.77", "255.255.255.0", "198.51.100.1"), // gateway outside the subnet
        Ip("192.0.2.77", "", ""),
        Ip("not an address", "255.255.255.0", "192.0.2.1"),
    };
    int64_t ts = kTs;
    for (const IpSet_s& s : bad) {
        // A new stamp for each request shows that the refusal belongs to this entry and is not
        // left over from the one before.
        mpManager->SetIpSettings(0, s, ++ts);
        EXPECT_EQ(Cage(1).WriteState(), 0) << s.IpAddress;
        EXPECT_EQ(Statuses(Published()), (std::vector<Status_t>{{1, SFP_STATUS_INVALID_PARAMS, ts}})) << s.IpAddress;
    }
    RunMs(10000);
    EXPECT_EQ(Module(1).unlocks, 0u);
    ExpectIp(&Module(1).pages[0][0x8B - 0x80], 192, 0, 2, 10);
}

TEST_F(SfpWriteJobTest, RequestsAreRefusedForAbsentModulesBusyCagesAndOutOfRangeIndexes)
{
    StartFirstPass();
    // Cage 2 exists only on the SFP option card: nothing answers there.
    mpManager->SetIpSettings(1, Ip("192.0.2.77", "255.255.255.0", "192.0.2.1"), kTs);
    EXPECT_EQ(Statuses(Published()), (std::vector<Status_t>{{2, SFP_STATUS_INVALID_SFP, kTs}}));
    // Cage 4 takes no requests, and says nothing.
    mpManager->LoadFirmware(3, 1, false, kTs);
    EXPECT_TRUE(Statuses(Published()).empty());
    // A personality slot the module does not have.
    mpManager->LoadFirmware(0, 4, false, kTs + 1);
    mpManager->LoadFirmware(0, 5, false, kTs + 2);
    EXPECT_EQ(Statuses(Published()),
              (std::vector<Status_t>{{1, SFP_STATUS_INVALID_PARAMS, kTs + 1}, {1, SFP_STATUS_INVALID_PARAMS, kTs + 2}}));
    // Busy: a firmware request during an IP job, answered under its own stamp.
    mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.1"), kTs + 3);
    RunMs(300);
    mpManager->LoadFirmware(0, 1, false, kTs + 4);
    // This batch also holds the progress reports of the IP job, so just its last entry is
    // compared.
    const std::vector<Status_t> busy = Statuses(Published());
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ(busy.back(), (Status_t{1, SFP_STATUS_BUSY, kTs + 4}));
    ASSERT_TRUE(RunJob());
    const std::vector<Status_t> rest = Statuses(Published());
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back(), (Status_t{1, SFP_STATUS_OK, kTs + 3})); // the IP job kept its own stamp
}

TEST_F(SfpWriteJobTest, BusyStatusDocumentNamesTheRunningCommand)
{
    StartFirstPass();
    mpManager->SetIpSettings(0, Ip("192.0.2.78", "255.255.255.0", "192.0.2.1"), kTs);
    // No time runs between the two requests, so exactly two documents are waiting: the first job's
    // "In Progress", sent from within its call, and this refusal. The stamp 42 cannot be mistaken
    // for the running job's.
    mpManager->SetIpSettings(0, Ip("192.0.2.79", "255.255.255.0", "192.0.2.1"), 42);
    const std::vector<std::string> docs = Of(Published(), "HwmSfpWriteReqStatus");
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1],
              R"({"Slot":0,"Cage":1,"StatusCode":7,"StatusCodeStr":"Another command is still in progress","CmdTS":42})");
}

TEST_F(SfpWriteJobTest, DhcpRequestForAModuleAlreadyOnDhcpCommitsWhatItUnlocked)
{
    StartFirstPass();
    // With DHCP set, the empty address texts are accepted, although a static request without mask
    // and gateway is refused.
    mpManager->SetIpSettings(0, Ip("", "", "", true), kTs);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Codes(Published()), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(Cage(1).Info().ipStatus.dhcp, 1);
    EXPECT_EQ(Cage(1).Info().ipStatus.dhcpSuccess, 1);
    const uint32_t commits = Module(1).commits;

    // Unlike a repeated static request, which is answered at once, this one runs as a full job
    // with the same four statuses.
    mpManager->SetIpSettings(0, Ip("", "", "", true), kTs + 1);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Codes(Published()), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(Module(1).commits, commits + 1); // nothing to write, but the unlock is committed
    EXPECT_EQ(Module(1).unlocked, 0);
}

TEST_F(SfpWriteJobTest, FirmwareJobLoadsAndDefaultsTheElementAndTheFunctionFollows)
{
    StartFirstPass();
    mpManager->LoadFirmware(0, 1, true, kTs);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Statuses(Published()), (std::vector<Status_t>{{1, 1, kTs}, {1, 1, kTs}, {1, 1, kTs}, {1, 0, kTs}}));
    EXPECT_EQ(PageByte(1, 0xFA, 0x82), 1); // running
    EXPECT_EQ(PageByte(1, 0xFA, 0x84), 1); // default
    EXPECT_EQ(PageByte(1, 0x84, 0x83), 2); // the 2022-6 function runs
    EXPECT_EQ(Module(1).unlocked, 0);
    EXPECT_EQ(Cage(1).Info().activePersonality, 1);

    // The element already runs and is the default: nothing is written.
    const uint32_t unlocks = Module(1).unlocks;
    mpManager->LoadFirmware(0, 1, false, kTs + 1);
    ASSERT_TRUE(RunJob());
    // One progress report fewer than in the loading job: the request still runs as a job, but ends
    // without unlocking the flash.
    EXPECT_EQ(Codes(Published()), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(Module(1).unlocks, unlocks);
}

TEST_F(SfpWriteJobTest, RemovalDuringAJobEndsItWithSfpNotReady)
{
    StartFirstPass();
    mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.1"), kTs);
    // Waiting for this state makes sure the module disappears in the middle of the job and not
    // before it has begun.
    ASSERT_TRUE(RunUntil([&] { return Cage(1).WriteState() == SFP_WRITE_DECIDE_TO_WRITE_IP; }, 10000));
    ModuleInput(1, {"remove"});
    ASSERT_TRUE(RunJob());
    const std::vector<Status_t> st = Statuses(Published());
    ASSERT_FALSE(st.empty());
    EXPECT_EQ(st.back(), (Status_t{1, SFP_STATUS_NOT_READY, kTs}));
    RunMs(2000);
    EXPECT_EQ(Cage(1).State(), SFP_WAITING_FOR_MSA_STATUS_SETTLE);
}

// What goes wrong after an IP job unlocked the flash. Whatever the outcome,
// the flash ends locked, and a failed job commits nothing.
struct FlashCase_t {
    const char* what;
    const char* module;  // more config of the module
    int faultAfterMs;    // from the unlock
    uint8_t ops;         // accesses of device B that fail (SimFault_*), 0: none
    int64_t reg;         // at this register (-1: any)
    // Eight failures count 8 x 2 = 16 and pass the I2C layer's 15; seven would reach just 14 and
    // leave the device alive.
    int count;
    int status;          // the job's final status
};

// GoogleTest finds this overload through the type's namespace and names a failed case by its text
// instead of dumping the struct's bytes.
void PrintTo(const FlashCase_t& c, std::ostream* os) { *os << c.what; }

// Eight failed status reads declare device B dead (each counts twice towards
// the I2C layer's 15). The status wait gives up 1100 ms after the unlock, at
// its eleventh read.
const FlashCase_t kFlashCases[] = {
    {"the module stays busy after the unlock", R"("busyMs": 600000)", 0, 0, -1, 0, SFP_STATUS_PAGE_ERROR},
    {"the last status reads of a busy module fail", R"("busyMs": 600000)", 300, SimFault_Read, -1, 8,
     SFP_STATUS_PAGE_ERROR},
    {"the commit is not taken", nullptr, 0, SimFault_Write, 0x81, 1, SFP_STATUS_PAGE_ERROR},
    {"the module does not answer for a moment", nullptr, 0, SimFault_Read, -1, 8, SFP_STATUS_OK},
};

// The parameter needs a fixture of its own, since GoogleTest does not let TEST_F and TEST_P share
// one. Deriving from the job fixture brings its helpers along without running its tests again for
// each case.
class SfpFlashLockTest : public SfpWriteJobTest, public ::testing::WithParamInterface<FlashCase_t>
{
};

TEST_P(SfpFlashLockTest, IpJobLeavesTheFlashLocked)
{
    const FlashCase_t& c = GetParam();
    Start({{1, "st2110", c.module}});
    ASSERT_TRUE(RunUntil([&] { return Cage(1).State() == SFP_POST_PUBLISH_WAIT; }, 100000));
    mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.1"), kTs);
    ASSERT_TRUE(RunUntil([&] { return Cage(1).WriteState() == SFP_WRITE_DECIDE_TO_WRITE_IP; }, 10000));
    // The state can be reached just before the unlock happens. The short run lets it take place,
    // and the assertion below confirms it, because each case is about a flash that is already
    // open.
    RunMs(100);
    ASSERT_EQ(Module(1).unlocks, 1u);
    // The status wait makes eleven reads in 1100 ms. A delay of 300 ms lets the first few succeed,
    // so that the eight failures fall on the last ones and the device is declared dead as the wait
    // gives up.
    RunMs(uint32_t(c.faultAfterMs));
    if (c.ops != 0) {
        const int diag = mpSim->Image().FindSlot(SfpCageSegment(1), 0x51);
        // A fault that was not installed would let the job run on a healthy module, so the case
        // stops here if the image refuses it.
        ASSERT_GE(mpSim->Image().AddFault(diag, c.reg, c.ops, c.count, EIO), 0);
    }
    ASSERT_TRUE(RunJob());
    mpSim->Image().ClearFaults();
    const std::vector<Status_t> st = Statuses(Published());
    ASSERT_FALSE(st.empty());
    EXPECT_EQ(st.back(), (Status_t{1, c.status, kTs}));
    EXPECT_EQ(Module(1).unlocked, 0);
    EXPECT_EQ(Module(1).commits, c.status == SFP_STATUS_OK ? 1u : 0u);
    ExpectIp(&Module(1).pages[0][0x8B - 0x80], 192, 0, 2, c.status == SFP_STATUS_OK ? 77 : 10);
}

INSTANTIATE_TEST_SUITE_P(Failures, SfpFlashLockTest, ::testing::ValuesIn(kFlashCases));

// The page read back after the commit is what shows the job done: when it
// cannot be read, the requester hears "Sfp Page Error", not "OK".
TEST_F(SfpWriteJobTest, ARequestWhosePageCannotBeReadBackFails)
{
    StartFirstPass();
    const int diag = mpSim->Image().FindSlot(SfpCageSegment(1), 0x51);
    const std::function<void(int64_t)> requests[] = {
        [&](int64_t ts) { mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.1"), ts); },
        [&](int64_t ts) { mpManager->LoadFirmware(0, 1, false, ts); },
    };
    // Paired by index with the requests above, so both lists must keep the same order.
    const int writeStates[] = {SFP_WRITE_DECIDE_TO_WRITE_IP, SFP_WRITE_PROGRAM_PAGE};
    for (int i = 0; i < 2; ++i) {
        const int64_t ts = kTs + i;
        const uint32_t commits = Module(1).commits;
        requests[i](ts);
        // The fault is armed only now because the job may read whole pages earlier too. With a
        // count of one, an earlier read would use it up and the read-back would succeed.
        ASSERT_TRUE(RunUntil([&] { return Cage(1).WriteState() == writeStates[i]; }, 10000)) << i;
        // The next whole-page read (from register 0) is the read-back.
        ASSERT_GE(mpSim->Image().AddFault(diag, 0, SimFault_Read, 1, EIO), 0);
        ASSERT_TRUE(RunJob()) << i;
        mpSim->Image().ClearFaults();
        const std::vector<Status_t> st = Statuses(Published());
        ASSERT_FALSE(st.empty()) << i;
        EXPECT_EQ(st.back(), (Status_t{1, SFP_STATUS_PAGE_ERROR, ts})) << i;
        EXPECT_EQ(Module(1).commits, commits + 1) << i; // written all the same
        EXPECT_EQ(Module(1).unlocked, 0) << i;
    }
}

TEST_F(SfpWriteJobTest, PtpAndDecoderChangesAreBothWritten)
{
    StartWithFlowsRead();
    SfpVideoFlowReq_t video = CurrentVideo();
    video.microseconds = 250; // the reference offset
    SfpAudioFlowReq_t audio[kSfpAudioFlows];
    CurrentAudio(audio);
    SfpRefClockReq_t ptp = CurrentPtp();
    ptp.domainNumber = 10;
    // Taken after the setup, so the count below covers just this job: one write for the reference
    // clock page and one for the decoder page. A rewrite of an unchanged video or audio page would
    // make it more than two.
    const uint32_t writes = Module(1).pageWrites;
    mpManager->SetFlowsAndRefClock(0, video, audio, ptp);
    EXPECT_EQ(Cage(1).WriteState(), SFP_WRITE_PTP_SETTINGS);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(PageByte(1, 0xF0, 0x87), 10);
    // The value 250 fits in the last of the four bytes, so checking that one is enough.
    EXPECT_EQ(PageByte(1, 0xC0, 0xB6), 250); // microseconds, big-endian 0xB3..0xB6
    EXPECT_EQ(Module(1).pageWrites, writes + 2);
    EXPECT_EQ(Module(1).unlocked, 0);
    EXPECT_TRUE(Statuses(Published()).empty()); // flow jobs report no write status
}

TEST_F(SfpWriteJobTest, VideoDestinationSetsTheMulticastMacAndTheDecoderFollows)
{
    StartWithFlowsRead();
    SfpVideoFlowReq_t video = CurrentVideo();
    std::strcpy(video.dstIp, "239.1.2.3");
    SfpAudioFlowReq_t audio[kSfpAudioFlows];
    CurrentAudio(audio);
    mpManager->SetFlowsAndRefClock(0, video, audio, CurrentPtp());
    EXPECT_EQ(Cage(1).WriteState(), SFP_WRITE_LOAD_FLOW);
    ASSERT_TRUE(RunJob());
    const uint8_t mac[6] = {0x01, 0x00, 0x5E, 0x01, 0x02, 0x03};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PageByte(1, 0x90, uint8_t(0x83 + i)), mac[i]) << i;
    ExpectIp(&Module(1).pages[3][0x8F - 0x80], 239, 1, 2, 3);
    EXPECT_EQ(Cage(1).Video().mRecord.net.dstIp[2], 2);
}

TEST_F(SfpWriteJobTest, OnlyAChangedAudioFlowIsWrittenThenTheDecoder)
{
    StartWithFlowsRead();
    SfpAudioFlowReq_t audio[kSfpAudioFlows];
    CurrentAudio(audio);
    // Flow 2 is disabled in the baseline. Flows 0 and 1 are left unchanged, so the job should
    // start directly at flow 2, as the state check after the request confirms.
    audio[2].enable = 1;
    std::strcpy(audio[2].dstIp, "239.1.1.9");
    audio[2].dstPort = 5010;
    audio[2].channels = 2;
    mpManager->SetFlowsAndRefClock(0, CurrentVideo(), audio, CurrentPtp());
    EXPECT_EQ(Cage(1).WriteState(), SFP_SWITCH_TO_AUDFLOW2);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(PageByte(1, 0xA2, 0xAD), 1);
    EXPECT_EQ(PageByte(1, 0xA2, 0xA2), 2);
    // Decoder outputs 8 and 9 take channels 0 and 1 of flow 2.
    for (int c = 0; c < 2; ++c) {
        // Each decoder output takes three registers from 0x82 on, so output 8 starts at 0x82 + 24
        // = 0x9A and output 9 at 0x9D. Flow 0 has eight channels, which fill outputs 0 to 7.
        const uint8_t reg = uint8_t(0x82 + 3 * (8 + c));
        EXPECT_EQ(PageByte(1, 0xC0, reg), 2);
        EXPECT_EQ(PageByte(1, 0xC0, uint8_t(reg + 1)), c);
        EXPECT_EQ(PageByte(1, 0xC0, uint8_t(reg + 2)), 1);
    }
    EXPECT_EQ(PageByte(1, 0xA1, 0xAD), 0); // the other flows stay as they were
}

TEST_F(SfpWriteJobTest, AFlowRequestDuringAnIpJobWaitsForIt)
{
    StartWithFlowsRead();
    mpManager->SetIpSettings(0, Ip("192.0.2.77", "255.255.255.0", "192.0.2.1"), kTs);
    RunMs(300);
    SfpAudioFlowReq_t audio[kSfpAudioFlows];
    CurrentAudio(audio);
    SfpRefClockReq_t ptp = CurrentPtp();
    ptp.dscp = 34;
    mpManager->SetFlowsAndRefClock(0, CurrentVideo(), audio, ptp);
    // The two limits enclose the IP job's states and rely on their numeric order. Being within
    // them shows that the flow request has not displaced the running job.
    EXPECT_GE(Cage(1).WriteState(), SFP_WRITE_IP_INFO);
    EXPECT_LE(Cage(1).WriteState(), SFP_WRITE_DECIDE_TO_WRITE_IP);
    // Both conditions are needed: the write state may be 0 between the two jobs, and the new byte
    // may appear before the second job has ended.
    ASSERT_TRUE(RunUntil([&] { return PageByte(1, 0xF0, 0x88) == 34 && Cage(1).WriteState() == 0; }, 60000));
    const std::vector<Status_t> st = Statuses(Published());
    ASSERT_FALSE(st.empty());
    // Flow jobs publish no write status, so the last one is still the IP job's, and no busy
    // refusal follows it.
    EXPECT_EQ(st.back(), (Status_t{1, SFP_STATUS_OK, kTs}));
    ExpectIp(&Module(1).pages[0][0x8B - 0x80], 192, 0, 2, 77);
}

TEST_F(SfpWriteJobTest, FlowRequestsAreIgnoredUntilFlowsAreEnabled)
{
    StartWithFlowsRead();
    mpManager->SetFlowsEnabled(false);
    SfpAudioFlowReq_t audio[kSfpAudioFlows];
    CurrentAudio(audio);
    SfpRefClockReq_t ptp = CurrentPtp();
    ptp.domainNumber = 3;
    mpManager->SetFlowsAndRefClock(0, CurrentVideo(), audio, ptp);
    EXPECT_EQ(Cage(1).WriteState(), 0);
    // The requested domain differs from the default 127, so a request kept for later would show in
    // the page within this time.
    RunMs(5000);
    EXPECT_EQ(PageByte(1, 0xF0, 0x87), 127);
}

} // namespace
