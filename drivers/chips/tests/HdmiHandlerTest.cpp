// The HDMI output handler: settings recorded and applied only on change,
// unknown pixel formats ignored, reset of the monitor state.

#include "ChipFixture.h"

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

TEST_F(HdmiHandlerTest, SameSettingsApplyOnlyOnce)
{
    cHdmiHandler* h = Hdmi();
    h->SetColorSpace(false, true, "RGB"); // the first call always applies
    h->SetColorSpace(false, true, "RGB");
    EXPECT_EQ(h->GetApplyCount(), 1);
    h->SetColorSpace(false, true, "YCbCr420"); // ignored: settings stay
    EXPECT_EQ(h->GetPixelFormat(), cHdmiHandler::kPixelRgb);
    h->SetColorSpace(true, true, "RGB");
    h->SetColorSpace(true, false, "RGB");
    h->SetColorSpace(true, false, "YCbCr422");
    EXPECT_EQ(h->GetApplyCount(), 4);
    EXPECT_TRUE(h->GetDisplay());
    EXPECT_FALSE(h->GetUseEdid());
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
