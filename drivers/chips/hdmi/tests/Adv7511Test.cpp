// The HDMI transmitter driver on the simulated board's ADV7511: the register
// sequence of each operation as the chip model's access log shows it, for
// 720p60, 1080i29.970 (from an SDI timing) and 576i50, the chip's state
// after them, a monitor that appears only after 3 s, the EDID read and its
// VICs, and the write check with its retry.

#include "Adv7511.h"
#include "ChipFixture.h"
#include "SimAdv7511.h"
#include "StopDeadline.h"

#include "testsupport/CaptureStd.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <functional>

namespace {

using RegWrites = std::vector<std::vector<uint8_t>>;
constexpr uint64_t kSecond = 1000000000ull;

class Adv7511Test : public cChipFixture
{
protected:
    void SetUp() override
    {
        cChipFixture::SetUp();
        if (HasFatalFailure())
            return;
        Attach();
    }
    void TearDown() override
    {
        mpChip.reset();
        cChipFixture::TearDown();
    }
    void Attach()
    {
        mpChip.reset();
        muSlot = Slot("/dev/i2c-2", 0x39);
        muEdidSlot = Slot("/dev/i2c-2", 0x3F);
        mpChip = std::make_unique<cAdv7511>();
        ASSERT_TRUE(mpChip->Device().IsAlive());
    }
    // A board whose monitor is unplugged (and senses sensMs after a plug).
    void UnpluggedBoard()
    {
        mpChip.reset();
        rapidjson::Document doc;
        doc.Parse(Board("").c_str());
        for (rapidjson::Value& d : doc["devices"].GetArray())
            if (std::string(d["model"].GetString()) == "adv7511")
                d["config"]["monitor"].SetBool(false);
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        doc.Accept(w);
        UseBoard(sb.GetString());
        Attach();
    }
    SimAdv7511State_t& Chip() { return State<SimAdv7511State_t>(muSlot); }
    uint8_t Reg(uint8_t r) { return cSimAdv7511::Register(Chip(), r); }
    // Runs f with the console captured; returns what it printed.
    std::string Quiet(const std::function<void()>& f)
    {
        const testsupport::CapturedOutput o = testsupport::CaptureStdStreams(f);
        return o.out + o.err;
    }
    // [register, value] of every write the chip took since the mark.
    RegWrites Taken() { return ChipWrites(muSlot); }

    std::unique_ptr<cAdv7511> mpChip;
    int muSlot = -1;
    int muEdidSlot = -1;
};

// The writes of a video mode: polarity into 0x17 bits 6-5, the embedded sync
// decoder 0x30-0x34, 0xFA, 0xD0, the DE generator 0x35-0x3A, DE enable, the
// sync adjustment 0xD7-0xDB. reg17 is 0x17 before the mode.
RegWrites ModeWrites(uint8_t reg17, uint8_t polarity, const std::vector<uint8_t>& emb, uint8_t fa,
                  const std::vector<uint8_t>& de)
{
    RegWrites w;
    const uint8_t r17 = uint8_t((reg17 & ~0x60) | (polarity & 3) << 5);
    w.push_back({0x17, r17});
    for (size_t i = 0; i < 5; ++i)
        w.push_back({uint8_t(0x30 + i), emb[i]});
    w.push_back({0xFA, fa});
    w.push_back({0xD0, 0x02});
    for (size_t i = 0; i < 6; ++i)
        w.push_back({uint8_t(0x35 + i), de[i]});
    w.push_back({0x17, uint8_t(r17 | 0x01)});
    for (size_t i = 0; i < 5; ++i)
        w.push_back({uint8_t(0xD7 + i), emb[i]});
    return w;
}

TEST_F(Adv7511Test, VideoMode720p60ByNameWritesTheGivenBlocks)
{
    Mark();
    int rc = 1;
    const std::string out = Quiet([&] { rc = mpChip->SetVideoMode("720p60"); });
    EXPECT_EQ(rc, 0) << out;
    // 1280x720p60: embedded sync 00 1B 82 80 14 05, DE generator
    // 40 D9 0A 00 2D 00, sync adjustment 1B 82 80 14 05; the name variant
    // ends with the sync adjustment enable (0x41 bit 1).
    RegWrites expected = ModeWrites(0x00, 0x00, {0x1B, 0x82, 0x80, 0x14, 0x05}, 0x00, {0x40, 0xD9, 0x0A, 0x00, 0x2D, 0x00});
    expected.push_back({0x41, 0x52});
    EXPECT_EQ(Taken(), expected);
    EXPECT_NE(out.find("Programming DEgen HV adjust.....1280x720p60\n"), std::string::npos);
    EXPECT_NE(out.find("DEGEN programmed....\n"), std::string::npos);
    // Every write is checked by reading the register back.
    EXPECT_NE(out.find("adv7511 read after write of reg 0x35: val 0x40\n"), std::string::npos);
    EXPECT_EQ(Reg(0x17), 0x01);
    EXPECT_EQ(Reg(0x41) & 0x02, 0x02);
}

TEST_F(Adv7511Test, VideoMode1080i29970FromSdiTiming)
{
    Mark();
    int rc = 1;
    const SdiVideoTiming_t sdi{1920, 1080, 59940, false};
    const std::string out = Quiet([&] { rc = mpChip->SetVideoMode(sdi); });
    EXPECT_EQ(rc, 0) << out;
    RegWrites expected{{0x41, 0x52}};
    const RegWrites mode =
        ModeWrites(0x00, 0x00, {0x16, 0x02, 0xC0, 0x08, 0x05}, 0x00, {0x2F, 0xD4, 0x0F, 0x00, 0x21, 0xC0});
    expected.insert(expected.end(), mode.begin(), mode.end());
    EXPECT_EQ(Taken(), expected);
    EXPECT_NE(out.find("Programming DEgen HV adjust.....1920x1080i29.970\n"), std::string::npos);
}

TEST_F(Adv7511Test, VideoMode576i50ProgramsTheCeaRaster)
{
    // 1440x576i25 (CEA-861 VIC 21): front porch 24, hsync 126, back porch
    // 138, per field vfront 2, vsync 3, vback 19, both syncs negative; 288
    // lines per field. Packed: hsync placement 24 -> 06 / 0x, duration 126,
    // vsync placement 2, duration 3 -> 06 07 E0 08 03; hsync delay 263 ->
    // 41 / C0, vsync delay 22 -> D6, width 1440 -> 0B 40, height 288 -> 12 00.
    Mark();
    int rc = 1;
    Quiet([&] { rc = mpChip->SetVideoMode("576i50"); });
    EXPECT_EQ(rc, 0);
    RegWrites expected = ModeWrites(0x00, 0x03, {0x06, 0x07, 0xE0, 0x08, 0x03}, 0x00, {0x41, 0xD6, 0x0B, 0x40, 0x12, 0x00});
    expected.push_back({0x41, 0x52});
    EXPECT_EQ(Taken(), expected);
    EXPECT_EQ(Reg(0x17), 0x61); // both syncs negative, DE generator on
    // Its pixel repetition (x2) and audio N (6144 at 27 MHz).
    Mark();
    std::string out = Quiet([&] { rc = mpChip->SetPixelRepeatFromSdi({1440, 576, 50000, false}); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Taken(), (RegWrites{{0x3B, 0x4A}}));
    EXPECT_NE(out.find(" !!! Pixel Repeat Val 1 !!!\n"), std::string::npos);
    // 720p after it takes the repetition away again.
    Mark();
    Quiet([&] { rc = mpChip->SetPixelRepeatFromSdi({1280, 720, 60000, true}); });
    EXPECT_EQ(Taken(), (RegWrites{{0x3B, 0x40}}));
}

TEST_F(Adv7511Test, AudioSetUpWritesTheModesN)
{
    struct Case_t {
        const char* mode;
        bool alias;
        uint32_t n; // HDMI 48 kHz table
    };
    const Case_t cases[] = {{"720p60", true, 6144}, {"1920x1080i29.970", false, 11648}, {"576i50", true, 6144}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.mode);
        Mark();
        int rc = 1;
        const std::string out = Quiet([&] { rc = mpChip->SetupAudio(c.mode, c.alias); });
        EXPECT_EQ(rc, 0) << out;
        const RegWrites expected{{0x0B, 0x00}, {0x14, 0x1B}, {0x0C, 0x3E}, {0x73, 0x07}, {0x0A, 0x00},
                              {0x01, uint8_t(c.n >> 16)}, {0x02, uint8_t(c.n >> 8)}, {0x03, uint8_t(c.n)},
                              {0x12, 0x28}};
        EXPECT_EQ(Taken(), expected);
        EXPECT_EQ(uint32_t(Reg(0x01) & 0x0F) << 16 | uint32_t(Reg(0x02)) << 8 | Reg(0x03), c.n);
    }
    Mark();
    int rc = 0;
    const std::string out = Quiet([&] { rc = mpChip->SetupAudio("4k", true); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(Taken().size(), 5u);
    EXPECT_NE(out.find("audio setupfailed to find videmode"), std::string::npos);
}

TEST_F(Adv7511Test, PowerUpFixedRegistersInfoFrameAndInterlace)
{
    Mark();
    int rc = 1;
    Quiet([&] { rc = mpChip->PowerUp(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Taken(), (RegWrites{{0x41, 0x10}, {0x44, 0x18}, {0x4A, 0xA0}, {0x76, 0x1F}, {0x4A, 0x80}}));
    EXPECT_EQ(Reg(0x41) & 0x40, 0); // powered up
    Mark();
    Quiet([&] { rc = mpChip->InitFixedRegisters(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Taken(), (RegWrites{{0xAF, 0x02}, {0x98, 0x03}, {0x9A, 0xE0}, {0x9C, 0x30}, {0x9D, 0x01}, {0xA2, 0xA4},
                               {0xA3, 0xA4}, {0xE0, 0xD0}, {0xF9, 0x00}}));
    mpChip->SetYCbCr444(true);
    Mark();
    const uint64_t before = mClock.Now();
    const std::string out = Quiet([&] { rc = mpChip->SetAviInfo(1); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Taken(), (RegWrites{{0x44, 0x18}, {0x4A, 0xC0}, {0x55, 0x50}, {0x56, 0xA8}, {0x57, 0x00}, {0x4A, 0x80}}));
    EXPECT_GE(mClock.Now() - before, 400000000ull);
    EXPECT_NE(out.find("AUTOVIC  0\n"), std::string::npos);
    Mark();
    Quiet([&] { rc = mpChip->SetInterlaced(true, 25); });
    EXPECT_EQ(Taken(), (RegWrites{{0x41, 0x12}, {0xD7, 0x84}, {0xD8, 0x02}, {0xD9, 0xC0}, {0xDA, 0x08}, {0xDB, 0x05},
                               {0x17, 0x00}}));
    Mark();
    Quiet([&] { rc = mpChip->SetInterlaced(false, 50); });
    EXPECT_EQ(Taken(), (RegWrites{{0x41, 0x12}}));
}

TEST_F(Adv7511Test, EdidOfThePluggedMonitorIsReadAndItsVicsReported)
{
    int rc = 0;
    // Powered down: the chip has read nothing.
    EXPECT_EQ(Quiet([&] { rc = mpChip->ReadEdid(); }).find("EDID Received"), std::string::npos);
    EXPECT_EQ(rc, 1);
    Quiet([&] { (void)mpChip->PowerUp(); });
    Mark();
    std::string out = Quiet([&] { rc = mpChip->ReadEdid(); });
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("EDID Header is Valid\n"), std::string::npos);
    EXPECT_TRUE(mpChip->EdidReceived());
    // 16 reads of 16 bytes from the EDID map.
    int reads = 0;
    for (const SimAccess_t& a : ChipLog(muEdidSlot))
        reads += a.op == 'R' && a.bytes.size() == 16 ? 1 : 0;
    EXPECT_EQ(reads, 16);
    EXPECT_EQ(0, std::memcmp(mpChip->Edid().data(), Chip().edid, 256));
    out = Quiet([&] { rc = mpChip->ParseEdid(); });
    EXPECT_EQ(rc, 0) << out;
    // The default board's TV lists VICs 16 (native), 4, 5, 19, 31, 2, 3, 17,
    // 18, 20, 34, 32.
    EXPECT_EQ(mpChip->MonitorVics(), (std::vector<uint8_t>{16, 4, 5, 19, 31, 2, 3, 17, 18, 20, 34, 32}));
    out = Quiet([&] { (void)mpChip->SetVideoMode("720p60"); });
    EXPECT_NE(out.find("Found VIC in SVDs 4\n"), std::string::npos);
    // 1280x720p25 (VIC 106) is in no short video descriptor; the TV's
    // 1280x720 DTD at 74.25 MHz has its size and clock.
    out = Quiet([&] { (void)mpChip->SetVideoMode("1280x720p25"); });
    EXPECT_NE(out.find("Found VIC in DTDs 1280 720 74250\n"), std::string::npos) << out;
    out = Quiet([&] { (void)mpChip->SetupAudio("1920x1080p60", false); });
    EXPECT_NE(out.find("Found VIC in SVDs 16\n"), std::string::npos);
    // 2880x576p50 (VIC 37): neither.
    out = Quiet([&] { (void)mpChip->SetupAudio("2880x576p50", false); });
    EXPECT_EQ(out.find("Found VIC"), std::string::npos);
    // A new read releases the parser; with the force flag nothing is read.
    mpChip->SetForce(true);
    Mark();
    out = Quiet([&] { rc = mpChip->ReadEdid(); });
    EXPECT_NE(out.find("No need of edidparser any more....so releasing....\n"), std::string::npos);
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(mpChip->ParserHeld());
    EXPECT_TRUE(ChipLog(muEdidSlot).empty());
    EXPECT_TRUE(ChipLog(muSlot).empty());
}

TEST_F(Adv7511Test, MonitorAppearingAfterThreeSecondsIsWaitedFor)
{
    UnpluggedBoard();
    int rc = 0;
    Quiet([&] { (void)mpChip->PowerUp(); });
    EXPECT_FALSE(mpChip->IsMonitorPresent(true)); // HPD low: no wait
    const uint64_t start = mClock.Now();
    // Plugged at 3 s; its termination is sensed 3 s after that.
    mClock.At(start + 3 * kSecond, [this] { ChipInput(muSlot, {"plug", "3000"}); });
    Mark();
    std::string out = Quiet([&] { rc = mpChip->WaitForEdid(5); });
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(mClock.Now() - start, 3 * kSecond);
    // 0x96 read at 0, 1, 2 and 3 s; at 3 s the EDID-ready flag is
    // acknowledged (written as 1) and the EDID read.
    int flagReads = 0;
    RegWrites acks;
    for (const SimAccess_t& a : ChipLog(muSlot)) {
        if (a.op == 'W' && a.bytes.size() == 1 && a.bytes[0] == 0x96)
            ++flagReads;
        if (a.op == 'W' && a.bytes.size() == 2)
            acks.push_back(a.bytes);
    }
    EXPECT_EQ(flagReads, 4);
    EXPECT_EQ(acks, (RegWrites{{0x96, 0x04}}));
    EXPECT_EQ(Reg(0x96) & 0x04, 0);
    EXPECT_TRUE(mpChip->EdidReceived());
    // Monitor sense: polled every 100 ms until it rises at 6 s.
    Mark();
    out = Quiet([&] { EXPECT_TRUE(mpChip->IsMonitorPresent(true)); });
    EXPECT_EQ(mClock.Now() - start, 6 * kSecond);
    EXPECT_NE(out.find("monitor sense is High\n"), std::string::npos);
    int statusReads = 0;
    for (const SimAccess_t& a : ChipLog(muSlot))
        statusReads += a.op == 'W' && a.bytes.size() == 1 && a.bytes[0] == 0x42 ? 1 : 0;
    EXPECT_EQ(statusReads, 31);
    // A monitor that never comes: every try, then failure, 4 s later.
    UnpluggedBoard();
    Quiet([&] { (void)mpChip->PowerUp(); });
    const uint64_t again = mClock.Now();
    Quiet([&] { rc = mpChip->WaitForEdid(5); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(mClock.Now() - again, 4 * kSecond);
}

// A program told to stop while it waits for the monitor's sense line (its
// start resets the HDMI handler) leaves the wait at once.
TEST_F(Adv7511Test, AStopEndsTheMonitorSenseWait)
{
    UnpluggedBoard();
    Quiet([&] { (void)mpChip->PowerUp(); });
    ChipInput(muSlot, {"plug", "60000"}); // sensed a minute after the plug
    const uint64_t start = mClock.Now();
    mClock.At(start + 2 * kSecond, [] { NoteStopRequest(); });
    std::string out = Quiet([&] { EXPECT_TRUE(mpChip->IsMonitorPresent(true)); });
    ClearStopRequest();
    EXPECT_GE(mClock.Now() - start, 2 * kSecond);
    EXPECT_LE(mClock.Now() - start, 2 * kSecond + kStopLookMs * 1000000ull) << "the wait went on after the stop";
    EXPECT_EQ(out.find("monitor sense is High"), std::string::npos) << out;
}

TEST_F(Adv7511Test, WriteCheckRetryAndMissingModes)
{
    int rc = 0;
    // A read-only register does not take the value: the check fails.
    std::string out = Quiet([&] { rc = mpChip->WriteReg(0x39, {0x00, 0x55, 0xFF}); });
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Error Writing reg 0x00.. Data Read Val 14:14::Written Value 55:55 \n"), std::string::npos)
        << out;
    // Mask 0x0C on 0xF3 with value 0x04 writes 0xF7.
    ASSERT_EQ(mpChip->WriteReg(0x39, {0x57, 0xF3, 0xFF}), 0);
    Mark();
    ASSERT_EQ(mpChip->WriteReg(0x39, {0x57, 0x04, 0x0C}), 0);
    EXPECT_EQ(Taken(), (RegWrites{{0x57, 0xF7}}));
    // A block byte that fails once is written again after 1 ms.
    ChipFault(muSlot, 0x32, SimFault_Write, 1);
    Mark();
    Quiet([&] { rc = mpChip->SetVideoMode(SdiVideoTiming_t{1280, 720, 60000, true}); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(WritesTo(muSlot, 0x32), 1);
    int attempts = 0;
    for (const SimAccess_t& a : ChipLog(muSlot))
        attempts += a.op == 'W' && a.bytes.size() == 2 && a.bytes[0] == 0x32 ? 1 : 0;
    EXPECT_EQ(attempts, 2);
    // The name variant writes the sync adjustment bytes once.
    ChipFault(muSlot, 0xD9, SimFault_Write, 1);
    Mark();
    Quiet([&] { rc = mpChip->SetVideoMode("720p60"); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(WritesTo(muSlot, 0xD9), 0);
    // Unknown modes end the sequence with their line.
    Mark();
    out = Quiet([&] { rc = mpChip->SetVideoMode("999p"); });
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Mode Not \" 999p \" found\n"), std::string::npos);
    EXPECT_TRUE(Taken().empty());
    // 1920x1080p25 has no DE generator block: the sequence stops there.
    Mark();
    out = Quiet([&] { rc = mpChip->SetVideoMode(SdiVideoTiming_t{1920, 1080, 25000, true}); });
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Mode Not \" 1920:1080 \" found\n"), std::string::npos);
    const RegWrites w = Taken();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back(), (std::vector<uint8_t>{0xD0, 0x02}));
    out = Quiet([&] { rc = mpChip->SetPixelRepeatFromSdi({4096, 2160, 60000, true}); });
    EXPECT_NE(out.find("Mode Not \" 4096:2160 \" found\n"), std::string::npos);
    // Reads without a buffer go to 16 bytes of scratch.
    Mark();
    out = Quiet([&] { rc = mpChip->ReadRegs(0x39, 0x00, 33, nullptr); });
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("CAN READ ONLY 16 BYTES\n"), std::string::npos);
    const std::vector<SimAccess_t> log = ChipLog(muSlot);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].bytes.size(), 16u);
}

} // namespace
