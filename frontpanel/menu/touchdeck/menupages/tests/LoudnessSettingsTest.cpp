// The Loudness Settings page: configurations in -> the values and checked
// buttons shown; alarm and monitoring-mode taps -> the exact
// "FpSetLoudnessConfiguration" documents and, through the page's signal,
// the Loudness Meter page's reading colours and Stop button.

#include "menupages/LoudControls.h"
#include "menupages/AreaLoudnessButtons.h"
#include "menupages/AreaLoudnessLabels.h"
#include "menupages/LoudnessMeter.h"
#include "menupages/LoudnessSettings.h"
#include "menupages/PageIndex.h"

#include "LoudnessTestSupport.h"
#include "OptionButtonGroup.h"
#include "PagesTestSupport.h"
#include "Screenshot.h"
#include "widgets/ButtonMain.h"
#include "widgets/TextFit.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

using namespace touchdeck;
using loudtest::Config;
using pagestest::Doc;

// Builds the document a tap is expected to send: the request name, then its JSON text. The
// comparison is of plain strings, so key order, spacing and number format all count. The texts go
// in without escaping, so pass none with quotes or backslashes. OriginFromFP is fixed to true,
// since these requests come from the panel itself.
Doc Sent(const std::string& standard, const std::string& alarm, const std::string& mode, const std::string& window,
         int cluster, int tolerance, int lra, int reference, int windowTime)
{
    return {"FpSetLoudnessConfiguration",
            "{\"LoudnessStandard\":\"" + standard + "\",\"Alarm\":\"" + alarm + "\",\"Mode\":\"" + mode +
                "\",\"LoudnessWindow\":\"" + window + "\",\"ClusterId\":" + std::to_string(cluster) +
                ",\"AlarmTolerance\":" + std::to_string(tolerance) + ",\"LraWindow\":" + std::to_string(lra) +
                ",\"ReferenceLevel\":" + std::to_string(reference) +
                ",\"LoudnessWindowTime\":" + std::to_string(windowTime) + ",\"OriginFromFP\":true}"};
}

TEST(LoudnessSettingsTexts, LraWindow)
{
    // Only exactly 1 and exactly 60 seconds get the singular. Minutes are cut, not rounded: 61 and
    // 90 both give 1 and read "1 Mins", and 3599 gives 59. From 3600 up these rows show text for
    // whole hours only, so 5400 and 10801 come out empty. The last value is what -1 becomes as a
    // uint32_t.
    const struct { uint32_t s; const char* text; } rows[] = {
        {0, "0 Secs"},   {1, "1 Sec"},     {2, "2 Secs"},    {59, "59 Secs"},   {60, "1 Min"},
        {61, "1 Mins"},  {90, "1 Mins"},   {3599, "59 Mins"}, {3600, "1 Hour"}, {5400, ""},
        {7200, "2 Hours"}, {10800, "3 Hours"}, {10801, ""}, {0xFFFFFFFFu, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cLoudnessSettings::LraWindowText(r.s), r.text) << r.s;
}

TEST(LoudnessSettingsTexts, LoudnessWindowTime)
{
    // Unlike the LRA text, minutes run on past the hour here: 3600 is "60 Mins" and 7199 / 60 is
    // cut to 119. The hour form appears at exactly 7200, spelled "Hrs", and anything above it is
    // empty, up to 65535, the largest uint16_t.
    const struct { uint16_t t; const char* text; } rows[] = {
        {0, "0 Secs"}, {1, "1 Sec"}, {30, "30 Secs"}, {59, "59 Secs"}, {60, "1 Min"}, {61, "1 Mins"},
        {3600, "60 Mins"}, {7199, "119 Mins"}, {7200, "2 Hrs"}, {7201, ""}, {65535, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cLoudnessSettings::WindowTimeText(r.t), r.text) << r.t;
}

class LoudnessSettingsPage : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before pages are built on a half-made fixture.
        if (HasFatalFailure())
            return;
        mPage = std::make_unique<cLoudnessSettings>();
        mMeter = std::make_unique<cLoudnessMeter>();
        // As the main window wires them.
        QObject::connect(mPage.get(), &cLoudnessSettings::sigFpLoudConfig, mMeter.get(),
                         &cLoudnessMeter::sltSetLoudnessConfig);
    }
    void DropPages() override
    {
        mPage.reset();
        mMeter.reset();
    }
    // Takes the record by value so that a temporary from Config() can be passed to a slot that
    // wants a pointer. The copy dies when the call returns, so the page must keep its own copy and
    // not the pointer.
    void Apply(LoudnessConfig_t c) { mPage->sltSetLoudnessConfig(&c); }
    QString Value(int row) const { return WholeText(mPage->Value(row)); } // the whole value, however it is fitted
    int CheckedAlarm() const { return Checked(mPage->AlarmGroup(), 4); }
    int CheckedMode() const { return Checked(mPage->ModeGroup(), 2); }
    // Returns the lowest checked id, or -1 when no button is checked. The count has to match the
    // group, because each id below it is dereferenced.
    static int Checked(cOptionButtonGroup* group, int count)
    {
        for (int id = 0; id < count; ++id)
            if (group->Button(id)->isChecked())
                return id;
        return -1;
    }

    std::unique_ptr<cLoudnessSettings> mPage;
    std::unique_ptr<cLoudnessMeter> mMeter;
};

TEST_F(LoudnessSettingsPage, ConfigurationShowsItsValues)
{
    EXPECT_EQ(Value(0), "Unknown");
    // One page takes these rows in order, so each also tests the change from the row before. Alarm
    // ids are 0 Over, 1 Under, 2 Both, 3 Off; mode ids are 0 Manual, 1 Continuous. The reference
    // unit follows the standard, and "EBU R128" without a suffix shows no reference at all. The
    // window time is appended only for "Custom": 3600 gives "Custom/60 Mins", while "Momentary"
    // with 7200 stays plain.
    const struct {
        const char* standard;
        int reference;
        int lra;
        const char* window;
        uint16_t windowTime;
        const char* alarm;
        const char* mode;
        const char* shownReference;
        const char* shownLra;
        const char* shownWindow;
        int alarmId;
        int modeId;
    } rows[] = {
        {"EBU R128 (+9)", -23, 90, "Custom", 3600, "Under", "Continuous", "-23 LUFS", "1 Mins", "Custom/60 Mins", 1, 1},
        {"ITU BS1770-3", -24, 3600, "Short Term", 0, "Over", "Manual", "-24 LKFS", "1 Hour", "Short Term", 0, 0},
        {"EBU R128 (+18)", -18, 5400, "Momentary", 7200, "Both", "Manual", "-18 LUFS", "", "Momentary", 2, 0},
        {"EBU R128", -23, 1, "Custom", 7200, "Off", "Continuous", "", "1 Sec", "Custom/2 Hrs", 3, 1},
        // Unknown alarm and mode texts check none: the previous choice
        // ("Off", "Continuous") must not look current.
        {"ITU BS1770-3", 0, 10800, "Custom", 1, "Loud", "Auto", "0 LKFS", "3 Hours", "Custom/1 Sec", -1, -1},
        {"ITU BS1770-3", 0, 10800, "Custom", 1, "", "", "0 LKFS", "3 Hours", "Custom/1 Sec", -1, -1},
        // A known text afterwards checks its button again.
        {"ITU BS1770-3", -24, 10800, "Custom", 1, "Both", "Manual", "-24 LKFS", "3 Hours", "Custom/1 Sec", 2, 0},
    };
    for (const auto& r : rows) {
        // Config() zeroes what it is not given, so the two window lengths are set afterwards.
        LoudnessConfig_t c = Config(r.standard, r.alarm, r.mode, r.window, 2, r.reference);
        c.LraWindow = r.lra;
        c.LoudnessWindowTime = r.windowTime;
        mPage->sltSetLoudnessConfig(&c);
        EXPECT_EQ(Value(cLoudnessSettings::kStandard), r.standard);
        EXPECT_EQ(Value(cLoudnessSettings::kReference), r.shownReference) << r.standard;
        EXPECT_EQ(Value(cLoudnessSettings::kLraWindow), r.shownLra) << r.lra;
        EXPECT_EQ(Value(cLoudnessSettings::kWindow), r.shownWindow) << r.window;
        EXPECT_EQ(CheckedAlarm(), r.alarmId) << r.alarm;
        EXPECT_EQ(CheckedMode(), r.modeId) << r.mode;
    }
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "loudness_settings_itu");
    Apply(Config("ITU BS1770-3", "Loud", "Auto", "Momentary", 2, -24));
    fptest::SaveScreenshot(mPage.get(), "loudness_settings_unknown_alarm_and_mode");
    // Everything fits the 320 x 240 screen.
    EXPECT_EQ(mPage->size(), QSize(320, 240));
    // The page's own size cannot show that its contents are squeezed; the layout's minimum size
    // does.
    const QSize needed = mPage->layout()->minimumSize();
    EXPECT_LE(needed.width(), 320);
    EXPECT_LE(needed.height(), 240);
}

TEST_F(LoudnessSettingsPage, EchoOfTheFrontPanelChangesNothing)
{
    Apply(Config("EBU R128 (+9)", "Over", "Manual", "Momentary", 2, -23));
    // The trailing 1 marks this record as coming from the front panel. Its standard, alarm, mode,
    // tolerance and reference all differ from the first record, so taking over any of them would
    // show in the checks below.
    Apply(Config("ITU BS1770-3", "Both", "Continuous", "Short Term", 5, -31, 1));
    EXPECT_EQ(Value(cLoudnessSettings::kStandard), "EBU R128 (+9)");
    EXPECT_EQ(Value(cLoudnessSettings::kReference), "-23 LUFS");
    EXPECT_EQ(CheckedAlarm(), 0);
    EXPECT_EQ(CheckedMode(), 0);
    EXPECT_EQ(mPage->Config().AlarmTolerance, 2);
    // A null record must neither change the page nor send a request.
    mPage->sltSetLoudnessConfig(nullptr);
    ExpectNothingMore();
}

TEST_F(LoudnessSettingsPage, TapsSendTheWholeConfigurationWithTheChange)
{
    mPage->show();
    LoudnessConfig_t c = Config("EBU R128 (+9)", "Over", "Manual", "Custom", 2, -23);
    c.ClusterId = 3;
    c.LraWindow = 90;
    c.LoudnessWindowTime = 3600;
    mPage->sltSetLoudnessConfig(&c);
    // The meter starts from the same configuration, so that what the taps change is all that
    // differs later.
    mMeter->sltSetLoudnessConfig(&c);
    // The taps build on each other: a request carries the new choice together with the last one
    // made in the other group. After alarm 2 the mode tap sends "Both" with "Continuous", and the
    // next alarm tap sends "Off" still with "Continuous". Reordering the rows therefore changes
    // the expected texts.
    const struct {
        cOptionButtonGroup* (cLoudnessSettings::*group)() const;
        int id;
        const char* alarm;
        const char* mode;
    } taps[] = {
        {&cLoudnessSettings::AlarmGroup, 1, "Under", "Manual"},
        {&cLoudnessSettings::AlarmGroup, 2, "Both", "Manual"},
        {&cLoudnessSettings::ModeGroup, 1, "Both", "Continuous"},
        {&cLoudnessSettings::AlarmGroup, 3, "Off", "Continuous"},
        {&cLoudnessSettings::ModeGroup, 0, "Off", "Manual"},
        {&cLoudnessSettings::AlarmGroup, 0, "Over", "Manual"},
    };
    for (const auto& t : taps) {
        ((*mPage).*t.group)()->Button(t.id)->click();
        EXPECT_EQ(Next(), Sent("EBU R128 (+9)", t.alarm, t.mode, "Custom", 3, 2, 90, -23, 3600)) << t.alarm << t.mode;
        // The meter page took the change: Stop follows the mode.
        EXPECT_EQ(mMeter->StopAllowed(), std::string(t.mode) == "Manual");
        EXPECT_EQ(mMeter->Transport()->Controls()->Button(LoudControls::kStop)->isEnabled(),
                  std::string(t.mode) == "Manual");
    }
    ExpectNothingMore();
    // "Under" (reference -23, tolerance 2): -26 blue, -24 green on the meter.
    mPage->AlarmGroup()->Button(1)->click();
    // Takes the document of the "Under" tap, which is not compared here.
    Next();
    LoudnessRawData_t d{};
    d.Momentary = -260;
    mMeter->sltSetLoudnessData(&d);
    // The lower limit is -23 - 2 = -25, so -26 lies below it and -24 inside the range.
    EXPECT_EQ(mMeter->Readings()->ColourFor(-26.0), QColor(51, 102, 255));
    EXPECT_EQ(mMeter->Readings()->ColourFor(-24.0), QColor(72, 130, 14));
    fptest::SaveScreenshot(mPage.get(), "loudness_settings_under");
}

TEST_F(LoudnessSettingsPage, TapBeforeAnyConfigurationSendsEmptyFields)
{
    mPage->show();
    mPage->AlarmGroup()->Button(2)->click();
    EXPECT_EQ(Next(), Sent("", "Both", "", "", 0, 0, 0, 0, 0));
    mPage->ModeGroup()->Button(1)->click();
    // The alarm tapped first is still in the second request, so a tap is kept in the page's
    // configuration even when none was ever received.
    EXPECT_EQ(Next(), Sent("", "Both", "Continuous", "", 0, 0, 0, 0, 0));
    // No button has these ids, so the slots are called directly: 4 and 2 are one past the last
    // alarm and mode id, and -1 is below the first. None may send a request.
    mPage->sltAlarmBtnClicked(4);
    mPage->sltAlarmBtnClicked(-1);
    mPage->sltRecordingBtnClicked(2);
    ExpectNothingMore();
    fptest::SaveScreenshot(mPage.get(), "loudness_settings_start");
}

TEST_F(LoudnessSettingsPage, HostileConfigurationIsKeptWithinItsFields)
{
    LoudnessConfig_t c{};
    // Every byte of the four texts is filled, leaving no terminating null. The page must end each
    // text itself, and 31 characters are expected from each.
    std::memset(c.LoudnessStandard, 'S', sizeof c.LoudnessStandard);
    std::memset(c.Alarm, 'A', sizeof c.Alarm);
    std::memset(c.Mode, 'M', sizeof c.Mode);
    std::memset(c.LoudnessWindow, 'W', sizeof c.LoudnessWindow);
    c.ReferenceLevel = INT_MIN;
    c.AlarmTolerance = INT_MAX;
    c.LraWindow = -1;
    c.LoudnessWindowTime = 65535;
    mPage->sltSetLoudnessConfig(&c);
    EXPECT_EQ(Value(cLoudnessSettings::kStandard), QString(31, QLatin1Char('S')));
    EXPECT_EQ(Value(cLoudnessSettings::kWindow), QString(31, QLatin1Char('W')));
    // A length without a text is shown empty, but the request below still carries the raw -1. In
    // the same way 65535 is sent although this window text is not "Custom" and shows no time.
    EXPECT_EQ(Value(cLoudnessSettings::kLraWindow), "");
    mPage->show();
    mPage->AlarmGroup()->Button(3)->click();
    const std::string s(31, 'S'), m(31, 'M'), w(31, 'W');
    // The tap replaces the filled alarm text with "Off"; the other fields go back unchanged,
    // including both integer extremes.
    EXPECT_EQ(Next(), Sent(s, "Off", m, w, 0, INT_MAX, -1, INT_MIN, 65535));
}

TEST_F(LoudnessSettingsPage, BackLeavesForTheLoudnessMenu)
{
    // The spy records only what is emitted after it is made, so it comes before the click.
    QSignalSpy exits(mPage.get(), &cPageBase::sigExitToPage);
    mPage->BackButton()->click();
    ASSERT_EQ(exits.count(), 1);
    EXPECT_EQ(exits.at(0).at(0).toInt(), PAGE_LOUDNESS_MENU);
}

} // namespace
