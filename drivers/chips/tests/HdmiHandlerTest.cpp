// The HDMI output handler: settings recorded and applied only on change,
// unknown pixel formats ignored, reset of the monitor state, and with a
// transmitter present the settings and reset steps seen at the chip.

#include "Adv7511.h"
#include "ChipFixture.h"
#include "SimAdv7511.h"

#include "testsupport/CaptureStd.h"

namespace {

class HdmiHandlerTest : public cChipFixture
{
protected:
    cHdmiHandler* Hdmi()
    {
        cHdmiHandler* h = cHdmiHandler::GetInstance();
        EXPECT_NE(h, nullptr);
        return h;
    }
};

struct ColorSpace_t {
    const char* text;
    int format; // -1: not a pixel format
};

TEST_F(HdmiHandlerTest, PixelFormatTextsMapToTheirFormats)
{
    const ColorSpace_t cases[] = {{"RGB", 0}, {"YCbCr444", 1}, {"YCbCr422", 2}, {"YCbCr420", -1}, {"rgb", -1},
                                  {"", -1}, {nullptr, -1}};
    for (const ColorSpace_t& c : cases) {
        DeleteChipSingletons();
        cHdmiHandler* h = Hdmi();
        h->SetColorSpace(true, false, c.text);
        EXPECT_EQ(h->HasSettings(), c.format >= 0) << (c.text ? c.text : "null");
        if (c.format >= 0) {
            EXPECT_EQ(h->GetPixelFormat(), c.format);
        }
    }
}

// The settings reach a transmitter: its colour flags go into the AVI info
// frame (register 0x55: 0x10 RGB, 0x50 YCbCr 4:4:4, 0x30 YCbCr 4:2:2 or no
// format chosen), its force flag decides whether the EDID map is read.
TEST_F(HdmiHandlerTest, SettingsReachTheTransmitterOnlyWhenTheyChange)
{
    cHdmiHandler* h = Hdmi();
    h->SetTransmitterFactory([] { return std::make_unique<cAdv7511>(); });
    h->Reset(0);
    cAdv7511* tx = h->GetTransmitter();
    ASSERT_NE(tx, nullptr);
    const int chip = Slot("/dev/i2c-2", 0x39);
    const int edidMap = Slot("/dev/i2c-2", 0x3F);
    testsupport::CaptureStdStreams([&] { (void)tx->PowerUp(); });
    struct Case_t {
        bool useEdid;
        const char* format;
        uint8_t avi;
    };
    const Case_t cases[] = {{false, "YCbCr444", 0x50}, {false, "RGB", 0x10}, {false, "YCbCr422", 0x30},
                            {true, "RGB", 0x30}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.format);
        h->SetColorSpace(true, c.useEdid, c.format);
        Mark();
        testsupport::CaptureStdStreams([&] {
            (void)tx->SetAviInfo(1);
            (void)tx->ReadEdid();
        });
        EXPECT_EQ(cSimAdv7511::Register(State<SimAdv7511State_t>(chip), 0x55), c.avi);
        EXPECT_EQ(ChipLog(edidMap).empty(), !c.useEdid);
        EXPECT_EQ(tx->GetForce(), !c.useEdid);
    }
    // The same settings again are not applied: a flag changed meanwhile stays.
    tx->SetRgb(true);
    h->SetColorSpace(true, true, "RGB");
    EXPECT_TRUE(tx->GetRgb());
    // An unknown format changes nothing.
    h->SetColorSpace(false, false, "YCbCr420");
    EXPECT_TRUE(tx->GetRgb());
    EXPECT_EQ(h->GetPixelFormat(), cHdmiHandler::kPixelRgb);
    EXPECT_TRUE(h->GetUseEdid());
}

// Without a transmitter (the board's programs create none) the settings are
// only recorded and nothing reaches the bus.
TEST_F(HdmiHandlerTest, WithoutTransmitterNothingReachesTheChip)
{
    cHdmiHandler* h = Hdmi();
    Mark();
    h->Reset(0);
    h->SetColorSpace(true, false, "YCbCr422");
    EXPECT_EQ(h->GetTransmitter(), nullptr);
    EXPECT_EQ(h->GetPixelFormat(), cHdmiHandler::kPixelYCbCr422);
    EXPECT_TRUE(ChipLog(Slot("/dev/i2c-2", 0x39)).empty());
    EXPECT_TRUE(Accesses().empty());
    EXPECT_FALSE(h->GetHpdTimer().IsRunning());
    EXPECT_FALSE(h->GetStateTimer().IsRunning());
}

// Reset with a transmitter present: monitor presence with its wait (the
// monitor's termination is sensed 3 s after the hot plug), the HPD interrupt
// acknowledged by writing 1 to 0x96 bit 7 (the EDID-ready flag untouched),
// and the HDMI interrupt count from logic register 80 (bits 0-8).
TEST_F(HdmiHandlerTest, ResetWithTransmitterWaitsForTheMonitorAndReadsTheInterruptCount)
{
    cHdmiHandler* h = Hdmi();
    h->SetTransmitterFactory([] { return std::make_unique<cAdv7511>(); });
    const int chip = Slot("/dev/i2c-2", 0x39);
    SetReg(80, 0xFE00u | 0x123u);
    {
        cAdv7511 powered;
        testsupport::CaptureStdStreams([&] { (void)powered.PowerUp(); });
    }
    ChipInput(chip, {"plug", "3000"});
    ASSERT_EQ(cSimAdv7511::Register(State<SimAdv7511State_t>(chip), 0x96) & 0x84, 0x84);
    const uint64_t start = mClock.Now();
    Mark();
    testsupport::CaptureStdStreams([&] { h->Reset(2); });
    EXPECT_TRUE(h->GetHpd());
    EXPECT_EQ(mClock.Now() - start, 3000000000ull);
    EXPECT_EQ(h->GetDisplayMode(), 2);
    EXPECT_EQ(h->GetInterruptCount(), 0x123);
    std::vector<std::vector<uint8_t>> acks;
    for (const SimAccess_t& a : ChipLog(chip))
        if (a.op == 'W' && a.bytes.size() == 2)
            acks.push_back(a.bytes);
    EXPECT_EQ(acks, (std::vector<std::vector<uint8_t>>{{0x96, 0x80}}));
    EXPECT_EQ(cSimAdv7511::Register(State<SimAdv7511State_t>(chip), 0x96) & 0x84, 0x04);
    const std::vector<SimAccess_t> logic = Accesses();
    ASSERT_EQ(logic.size(), 1u);
    EXPECT_EQ(logic[0].op, 'R');
    EXPECT_EQ(logic[0].map, 80u);
    // Unplugged, and the count unreadable: no HPD, count 0, no wait.
    ChipInput(chip, {"unplug"});
    Fault(80, SimFault_Read);
    const uint64_t again = mClock.Now();
    testsupport::CaptureStdStreams([&] { h->Reset(0); });
    EXPECT_FALSE(h->GetHpd());
    EXPECT_EQ(h->GetInterruptCount(), 0);
    EXPECT_EQ(mClock.Now(), again);
}

TEST_F(HdmiHandlerTest, ResetStoresTheModeAndClearsHotPlug)
{
    cHdmiHandler* h = Hdmi();
    h->Reset(3);
    EXPECT_EQ(h->GetDisplayMode(), 3);
    EXPECT_FALSE(h->GetHpd());
    h->ClearStatus();
    for (int i = 0; i < cHdmiHandler::kStatusWords; ++i)
        EXPECT_EQ(h->GetStatusWord(i), 0);
    EXPECT_STREQ(cHdmiHandler::StateName(WX_HDMI_SMS_MONITOR_CHANGES), "WX_HDMI_SMS_MONITOR_CHANGES");
}

} // namespace
