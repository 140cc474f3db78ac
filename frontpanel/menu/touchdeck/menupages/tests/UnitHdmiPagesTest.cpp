// Unit Config and HDMI Settings: incoming unit settings, picker and switch
// changes, save and cancel -> what the page shows and the records it hands
// the state page (copied during the emission) with its page index.

#include "menupages/PageHDMISettings.h"
#include "menupages/PageUnitConfig.h"

#include "FakeWindowSystem.h"
#include "Screenshot.h"
#include "Singleton.h"
#include "SwitchButton.h"
#include "menupages/PageIndex.h"
#include "widgets/ButtonMain.h"
#include "widgets/TextSlider.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace touchdeck;

// Holds the settings by value, so a record stays readable after the emission that delivered its
// pointer has ended.
struct SentUnit
{
    UnitSettings_s settings;
    uint page;
};

// Fields not passed here stay zero, among them Save and OriginFromFp. A record built this way
// therefore doesn't count as an echo of the panel's own change until a test sets OriginFromFp.
UnitSettings_s Unit(int brightness, uint8_t retain, uint8_t aes, int osd, int knob)
{
    UnitSettings_s u{};
    u.Brightness = brightness;
    u.RetainUserMutes = retain;
    u.AesTermination = aes;
    u.OSDVideoInfo = osd;
    u.RotarySourceSelect = knob;
    return u;
}

// Builds a record with only the three HDMI fields set; the rest stay zero, as in Unit().
UnitSettings_s Hdmi(uint8_t display, uint8_t edid, const char* format)
{
    UnitSettings_s u{};
    u.HdmiDisplay = display;
    u.UseEdid = edid;
    // The length is capped at one byte less than the field, and the zeroed struct supplies the
    // terminator. A longer format would be cut, not overrun the field.
    std::memcpy(u.PixelFormat, format, strnlen(format, sizeof(u.PixelFormat) - 1));
    return u;
}

// Both pages report into the one mSent list, in order of emission, so a test can check how many
// records went out as well as what they held. The exit spies are kept per page.
class UnitHdmiPagesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        fptest::cFakeWindowSystem::Install();
        mUnit = std::make_unique<cPageUnitConfig>();
        mHdmi = std::make_unique<cPageHDMISettings>();
        // The struct is copied inside the slot. With no context object the lambda runs directly
        // during the emit, while the page's pointer is still valid.
        auto record = [this](UnitSettings_s* s, uint page) { mSent.push_back({*s, page}); };
        QObject::connect(mUnit.get(), &cPageUnitConfig::sigSetUnitSettings, record);
        QObject::connect(mHdmi.get(), &cPageHDMISettings::sigSetUnitSettings, record);
        mUnitExits = std::make_unique<QSignalSpy>(mUnit.get(), &cPageBase::sigExitToPage);
        mHdmiExits = std::make_unique<QSignalSpy>(mHdmi.get(), &cPageBase::sigExitToPage);
    }
    void TearDown() override
    {
        // Spies go before the pages they watch, and the singletons are reset only once both pages
        // are destroyed.
        mUnitExits.reset();
        mHdmiExits.reset();
        mUnit.reset();
        mHdmi.reset();
        SingletonRegistry::ResetAll();
    }
    std::unique_ptr<cPageUnitConfig> mUnit;
    std::unique_ptr<cPageHDMISettings> mHdmi;
    std::unique_ptr<QSignalSpy> mUnitExits;
    std::unique_ptr<QSignalSpy> mHdmiExits;
    std::vector<SentUnit> mSent;
};

// Brightness moves in steps of 20, so an incoming 50 is shown and saved as 40, and one step right
// from there gives 60. Knob mode 1 reads "All Presets" and one step right saves 2. Fields the row
// leaves alone must come back as they arrived.
TEST_F(UnitHdmiPagesTest, UnitConfigSavesWhatCameAndWhatChanged)
{
    const struct
    {
        const char* name;
        // Takes the fixture, so a row can press any control of the page; an empty body means
        // saving untouched.
        std::function<void(UnitHdmiPagesTest&)> act;
        int brightness;
        uint8_t retain, aes;
        int osd, knob;
    } rows[] = {
        {"FiftyShowsFortyAndSavesForty", [](auto&) {}, 40, 0, 1, 3, 1},
        {"KnobModeChanged", [](auto& t) { t.mUnit->KnobPicker()->sltRightBtnClicked(); }, 40, 0, 1, 3, 2},
        {"AesOff", [](auto& t) { emit t.mUnit->AesSwitch()->valueChanged(false); }, 40, 0, 0, 3, 1},
        {"BrightnessUp", [](auto& t) { t.mUnit->BrightnessPicker()->sltRightBtnClicked(); }, 60, 0, 1, 3, 1},
    };
    for (const auto& r : rows) {
        // Loaded afresh for each row, so a change made by the row before doesn't carry over.
        UnitSettings_s in = Unit(50, 0, 1, 3, 1);
        mUnit->sltSetUnitSettings(&in, kUnitSettingsFromServer);
        EXPECT_EQ(mUnit->BrightnessPicker()->Text(), QStringLiteral("40")) << r.name;
        EXPECT_EQ(mUnit->KnobPicker()->Text(), QStringLiteral("All Presets")) << r.name;
        mSent.clear();
        r.act(*this);
        mUnit->SaveButton()->click();
        ASSERT_FALSE(mSent.empty()) << r.name;
        // A brightness step already sends a preview record, so the save is the last record and not
        // necessarily the only one.
        const SentUnit& s = mSent.back();
        EXPECT_EQ(s.page, static_cast<uint>(PAGE_UNIT_CONFIG)) << r.name;
        EXPECT_EQ(s.settings.Save, 1) << r.name;
        EXPECT_EQ(s.settings.Brightness, r.brightness) << r.name;
        EXPECT_EQ(s.settings.RetainUserMutes, r.retain) << r.name;
        EXPECT_EQ(s.settings.AesTermination, r.aes) << r.name;
        EXPECT_EQ(s.settings.OSDVideoInfo, r.osd) << r.name;
        EXPECT_EQ(s.settings.RotarySourceSelect, r.knob) << r.name;
        // Taking the exit off the spy leaves the next row to see only its own.
        EXPECT_EQ(mUnitExits->takeLast().at(0).toInt(), PAGE_UNIT_SETTINGS) << r.name;
    }
}

// A refused record is dropped whole: its knob mode 0 is valid, yet the picker must stay on mode 3,
// "No Operation". Brightness outside 0 to 100 and records marked as coming from the front panel
// are both refused.
TEST_F(UnitHdmiPagesTest, UnitConfigRefusesBadBrightnessAndEchoes)
{
    UnitSettings_s in = Unit(80, 1, 0, 0, 3);
    mUnit->sltSetUnitSettings(&in, kUnitSettingsFromServer);
    const struct { const char* name; UnitSettings_s u; } refused[] = {
        {"101", Unit(101, 0, 1, 1, 0)},
        {"Negative", Unit(-20, 0, 1, 1, 0)},
        {"Echo", [] { UnitSettings_s u = Unit(20, 0, 1, 1, 0); u.OriginFromFp = 1; return u; }()},
    };
    // Iterates by copy because the slot takes a non-const pointer and the table is const.
    for (auto r : refused) {
        mUnit->sltSetUnitSettings(&r.u, kUnitSettingsFromServer);
        EXPECT_EQ(mUnit->BrightnessPicker()->Text(), QStringLiteral("80")) << r.name;
        EXPECT_EQ(mUnit->KnobPicker()->Text(), QStringLiteral("No Operation")) << r.name;
    }
    mUnit->SaveButton()->click();
    // One record only: neither loading nor refusing settings may send anything. Retain 1 and AES 0
    // are the opposite of what the refused records carried.
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].settings.Brightness, 80);
    EXPECT_EQ(mSent[0].settings.RetainUserMutes, 1);
    EXPECT_EQ(mSent[0].settings.AesTermination, 0);
    EXPECT_EQ(mSent[0].settings.RotarySourceSelect, 3);
    // Brightness 100 is the upper limit and is taken, so this record isn't dropped whole. Only its
    // out-of-table fields are: knob mode 7 leaves 3 in place, and OSD 9 is sent as 0.
    UnitSettings_s outside = Unit(100, 1, 1, 9, 7);
    mUnit->sltSetUnitSettings(&outside, kUnitSettingsFromServer);
    mUnit->SaveButton()->click();
    EXPECT_EQ(mSent.back().settings.Brightness, 100);
    EXPECT_EQ(mSent.back().settings.RotarySourceSelect, 3) << "a knob mode outside the table is not taken";
    EXPECT_EQ(mSent.back().settings.OSDVideoInfo, 0);
    // A null record must simply be survived; there is nothing to check afterwards.
    mUnit->sltSetUnitSettings(nullptr, 0);
}

// Stepping brightness from 60 to 80 is sent at once with Save 0, while the knob step stays on the
// page. Cancel then sends the loaded values again, also with Save 0, which makes two records in
// all and undoes the preview.
TEST_F(UnitHdmiPagesTest, UnitConfigPreviewThenCancelTakesBack)
{
    UnitSettings_s in = Unit(60, 1, 1, 2, 0);
    mUnit->sltSetUnitSettings(&in, kUnitSettingsFromServer);
    mUnit->BrightnessPicker()->sltRightBtnClicked();
    mUnit->KnobPicker()->sltRightBtnClicked();
    mUnit->CancelButton()->click();
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_EQ(mSent[0].settings.Brightness, 80);
    EXPECT_EQ(mSent[0].settings.Save, 0);
    EXPECT_EQ(mSent[1].settings.Brightness, 60);
    EXPECT_EQ(mSent[1].settings.Save, 0);
    EXPECT_EQ(mSent[1].settings.RotarySourceSelect, 0);
    EXPECT_EQ(mUnit->KnobPicker()->Text(), QStringLiteral("Source Select"));
    EXPECT_EQ(mUnit->BrightnessPicker()->Text(), QStringLiteral("60"));
}

// With no settings received, the page starts at brightness 40 and AES on. The left step previews
// 20, and cancel must fall back to those start values rather than to zeros.
TEST_F(UnitHdmiPagesTest, UnitConfigCancelBeforeSettingsKeepsTheStartValues)
{
    QSignalSpy meters(mUnit.get(), &cPageUnitConfig::sigSetNumMeters);
    mUnit->BrightnessPicker()->sltLeftBtnClicked();
    mUnit->sltSetEightMeters(true);
    mUnit->CancelButton()->click();
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_EQ(mSent[0].settings.Brightness, 20);
    EXPECT_EQ(mSent[1].settings.Brightness, 40);
    EXPECT_EQ(mSent[1].settings.AesTermination, 1);
    // Exactly one meter count may go out over the whole sequence, and it must be 8 after the
    // eight-meter slot was given true.
    ASSERT_EQ(meters.count(), 1);
    EXPECT_EQ(meters.at(0).at(0).toInt(), 8);
    mUnit->show();
    fptest::SaveScreenshot(mUnit.get(), "menupages_unit_config");
}

// EDID can be switched only while the display is on, and the format picker works only with the
// display on and EDID off. Display off also forces EDID 0 and RGB into the saved record, whatever
// came in; an unknown format such as "BGR" becomes RGB.
TEST_F(UnitHdmiPagesTest, HdmiDependencies)
{
    const struct
    {
        const char* name;
        UnitSettings_s in;
        bool edidEnabled, pickerEnabled;
        const char* shown;
        uint8_t sentDisplay, sentEdid;
        const char* sentFormat;
    } rows[] = {
        {"OnWithYCbCr422", Hdmi(1, 0, "YCbCr422"), true, true, "YCbCr422", 1, 0, "YCbCr422"},
        {"OffForcesEdidOffAndRgb", Hdmi(0, 1, "YCbCr444"), false, false, "RGB", 0, 0, "RGB"},
        {"EdidOnDisablesThePicker", Hdmi(1, 1, "YCbCr444"), true, false, "YCbCr444", 1, 1, "YCbCr444"},
        {"OtherFormatIsRgb", Hdmi(1, 0, "BGR"), true, true, "RGB", 1, 0, "RGB"},
    };
    for (auto r : rows) {
        mHdmi->sltSetUnitSettings(&r.in, kUnitSettingsFromServer);
        EXPECT_EQ(mHdmi->EdidSwitch()->isEnabled(), r.edidEnabled) << r.name;
        EXPECT_EQ(mHdmi->FormatPicker()->isEnabled(), r.pickerEnabled) << r.name;
        EXPECT_EQ(mHdmi->FormatPicker()->Text(), QString::fromLatin1(r.shown)) << r.name;
        mSent.clear();
        mHdmi->SaveButton()->click();
        // Exactly one record per save: loading settings and the forced changes send nothing by
        // themselves.
        ASSERT_EQ(mSent.size(), 1u) << r.name;
        EXPECT_EQ(mSent[0].page, static_cast<uint>(PAGE_HDMI_SETTINGS));
        EXPECT_EQ(mSent[0].settings.HdmiDisplay, r.sentDisplay) << r.name;
        EXPECT_EQ(mSent[0].settings.UseEdid, r.sentEdid) << r.name;
        EXPECT_STREQ(mSent[0].settings.PixelFormat, r.sentFormat) << r.name;
        EXPECT_EQ(mSent[0].settings.Save, 1) << r.name;
        EXPECT_EQ(mHdmiExits->takeLast().at(0).toInt(), PAGE_UNIT_SETTINGS);
    }
}

TEST_F(UnitHdmiPagesTest, HdmiSwitchesAndBackSendsNothing)
{
    UnitSettings_s in = Hdmi(1, 0, "YCbCr444");
    mHdmi->sltSetUnitSettings(&in, kUnitSettingsFromServer);
    mHdmi->show();
    fptest::SaveScreenshot(mHdmi.get(), "menupages_hdmi_on");
    mHdmi->HdmiSwitch()->SetValue(false); // as a press leaves it
    // Emitted by hand because the test drives the page's reaction directly instead of pressing the
    // switch.
    emit mHdmi->HdmiSwitch()->valueChanged(false);
    EXPECT_FALSE(mHdmi->EdidSwitch()->isEnabled());
    EXPECT_EQ(mHdmi->FormatPicker()->Text(), QStringLiteral("RGB"));
    emit mHdmi->EdidSwitch()->valueChanged(true);
    EXPECT_FALSE(mHdmi->EdidSwitch()->GetValue()) << "EDID cannot be on with the output off";
    fptest::SaveScreenshot(mHdmi.get(), "menupages_hdmi_off");
    // Unlike cancel on the unit page, Back has no preview to undo, so it sends nothing and only
    // restores the loaded values on screen.
    mHdmi->BackButton()->click();
    EXPECT_TRUE(mSent.empty());
    EXPECT_TRUE(mHdmi->HdmiSwitch()->GetValue());
    EXPECT_EQ(mHdmi->FormatPicker()->Text(), QStringLiteral("YCbCr444"));
    // An echo asking for display off must be ignored, so the switch stays on.
    UnitSettings_s echo = Hdmi(0, 0, "RGB");
    echo.OriginFromFp = 1;
    mHdmi->sltSetUnitSettings(&echo, kUnitSettingsFromServer);
    EXPECT_TRUE(mHdmi->HdmiSwitch()->GetValue());
    // One step right of YCbCr444 is YCbCr422, which the save below must carry.
    mHdmi->FormatPicker()->sltRightBtnClicked();
    mHdmi->SaveButton()->click();
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_STREQ(mSent[0].settings.PixelFormat, "YCbCr422");
    UnitSettings_s unterminated = Hdmi(1, 0, "");
    // Fills the field to its last byte, leaving no terminator. The page has to stop at the field's
    // size, and treats the result as an unknown format, hence RGB.
    std::memset(unterminated.PixelFormat, 'Y', sizeof(unterminated.PixelFormat));
    mHdmi->sltSetUnitSettings(&unterminated, kUnitSettingsFromServer);
    EXPECT_EQ(mHdmi->FormatPicker()->Text(), QStringLiteral("RGB"));
}

} // namespace
