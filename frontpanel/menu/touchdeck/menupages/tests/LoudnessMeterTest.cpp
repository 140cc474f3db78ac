// The Loudness Meter page and its panels: readings in -> what the page
// shows (texts, reading colour, bar pixels on the screen), configurations
// -> unit, scale, window and alarm colours, transport presses and knob
// steps -> the exact documents on the application server's request socket,
// and hostile records.

#include "menupages/AreaLoudnessButtons.h"
#include "menupages/AreaLoudnessLabels.h"
#include "menupages/AreaLoudnessMeter.h"
#include "menupages/LoudControls.h"
#include "menupages/LoudLabel.h"
#include "menupages/LoudnessMeter.h"
#include "menupages/PageIndex.h"

#include "LoudnessTestSupport.h"
#include "PagesTestSupport.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "widgets/ButtonMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace touchdeck;
using loudtest::Cluster;
using loudtest::Command;
using loudtest::Config;
using pagestest::Doc;

using loudtest::kBlue;
using loudtest::kGreen;
using loudtest::kOrange;
// Background of the reading when the alarm is "Off" or a text the page does not know.
const QColor kGray(169, 170, 169);

// Builds a record in the units of the wire: loudness values and LRA in tenths, true peak in
// hundredths. So -234 shows as "-23.4" and -602 as "-6.0". The defaults -990 and -9900 both show
// as "-99.0", which lets a test give only the values it is about.
LoudnessRawData_t Data(int16_t momentary, int16_t shortTerm, int16_t integrated, int16_t lra = 0,
                       int16_t program = -990, int16_t maxMomentary = -990, int16_t truePeak = -9900)
{
    LoudnessRawData_t d{};
    d.MaxMomentary = maxMomentary;
    d.Momentary = momentary;
    d.ShortTerm = shortTerm;
    d.Integrated = integrated;
    d.Lra = lra;
    d.Program = program;
    d.TruePeak = truePeak;
    d.MaxTruePeak = -9900;
    return d;
}

DisplaySlotConfig_t Slot(uint8_t clusterId, const char* name)
{
    DisplaySlotConfig_t s{};
    s.ClusterId = clusterId;
    jsonhelpers::CopyText(s.ClusterName, name);
    return s;
}

using pagestest::Knob;

class LoudnessMeterPage : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the page would be built on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // The images are put in place before the page is constructed.
        loudtest::InstallImages(mRunRoot.Under("/home/tamsk/mainboard/app/bin/Images"));
        mPage = std::make_unique<cLoudnessMeter>();
    }
    void DropPages() override { mPage.reset(); }

    // The slots take pointers. Passing the record by value gives each call its own copy, which
    // lives until the slot returns.
    void Apply(LoudnessConfig_t c) { mPage->sltSetLoudnessConfig(&c); }
    void Feed(LoudnessRawData_t d) { mPage->sltSetLoudnessData(&d); }
    // Calls the knob slot directly. A switchChange of 2 acts as a press, while 1 does nothing; the
    // knob test below relies on both.
    void Turn(int16_t count, int16_t switchChange = 0)
    {
        RotaryEncEvent_t e = Knob(count, switchChange);
        mPage->sltLeftBottomRotEncEvt(&e);
    }
    // The count travels as a uint8_t, so a list of more than 255 slots would be cut short here.
    void Clusters(std::vector<DisplaySlotConfig_t> chans)
    {
        mPage->sltSetChanConfig(static_cast<uint8_t>(chans.size()), chans.data(), false);
    }
    // Rows are 0 LRA, 1 PROG, 2 MAX and 3 TP, in the order of the captions.
    QString Text(int row) const { return mPage->Readings()->Value(row)->text(); }
    QString Reading() const { return mPage->Readings()->ReadingValue()->text(); }
    bool Checked(int id) const { return mPage->Transport()->Controls()->Button(id)->isChecked(); }
    bool Enabled(int id) const { return mPage->Transport()->Controls()->Button(id)->isEnabled(); }
    QPushButton* Button(int id) const { return mPage->Transport()->Controls()->Button(id); }
    // The bar's middle column on the screen, row r counted from the bar's
    // bottom row 0.
    QColor BarRow(const QImage& screen, int r) const
    {
        // The bar's edges are relative to the meter panel, which starts at x = 110 on the page.
        // Screen y grows downwards, so a row counted from the bottom is subtracted.
        const auto& bar = mPage->Bar()->Picture().Movement(0);
        return fptest::PixelAt(screen, 110 + (bar.Left() + bar.Right()) / 2, bar.Bottom() - r);
    }
    // Finds the highest lit row by scanning from the top down, taking black and gray pixels as not
    // lit. The scan ends at row 1, so 0 means an empty bar, and a bar that lit only row 0 could
    // not be told from it.
    int BarTop(const QImage& screen) const
    {
        for (int r = mPage->Bar()->Picture().EntryCount() - 1; r > 0; --r) {
            const QColor c = BarRow(screen, r);
            if (c != QColor(Qt::black) && c != QColor(Qt::gray))
                return r;
        }
        return 0;
    }

    std::unique_ptr<cLoudnessMeter> mPage;
};

// ---- readings ----------------------------------------------------------------

TEST_F(LoudnessMeterPage, ReadingsFollowTheWindowTypeWithOneDecimal)
{
    // The window text picks the field for the reading and the bar: Momentary, ShortTerm for "Short
    // Term", Integrated for "Custom". The other three fields hold different numbers, so a mix-up
    // shows. The bar value is the limited reading cut to whole LU: 32767 is held at 99.9 and gives
    // 99, while -5 is -0.5 and gives 0.
    const struct {
        const char* window;
        LoudnessRawData_t data;
        const char* reading;
        int bar;
        const char* lra;
        const char* prog;
        const char* max;
        const char* tp;
    } rows[] = {
        {"Momentary", Data(-234, -100, -300, 57, -230, -200, -602), "-23.4", -23, "5.7", "-23.0", "-20.0", "-6.0"},
        {"Short Term", Data(-234, -101, -300), "-10.1", -10, "0.0", "-99.0", "-99.0", "-99.0"},
        {"Custom", Data(-234, -101, -305), "-30.5", -30, "0.0", "-99.0", "-99.0", "-99.0"},
        // Truncated toward zero for the bar, the reading keeps its decimal.
        {"Momentary", Data(-5, 0, 0), "-0.5", 0, "0.0", "-99.0", "-99.0", "-99.0"},
        // Loudness past what the calculator sends shows at its ends (the
        // boxes hold no longer text); LRA and true peak as they come.
        {"Momentary", Data(15, 0, 0, 250, 32767, -32768, 32767), "1.5", 1, "25.0", "99.9", "-99.0", "327.7"},
        {"Momentary", Data(-32768, 0, 0), "-99.0", -99, "0.0", "-99.0", "-99.0", "-99.0"},
        {"Momentary", Data(32767, 0, 0), "99.9", 99, "0.0", "-99.0", "-99.0", "-99.0"},
        // The calculator's "no value" marks.
        {"Momentary", Data(-990, -990, -990, -990, -990, -990, -9900), "-99.0", -99, "-99.0", "-99.0", "-99.0",
         "-99.0"},
    };
    for (const auto& r : rows) {
        Apply(Config("EBU R128 (+18)", "Over", "Manual", r.window, 2, -23));
        LoudnessRawData_t d = r.data;
        int emitted = 0;
        // The signal hands out the page's own bar value, not a copy, hence the comparison of
        // addresses. The lambda runs inside the slot call below, so the count is final when that
        // call returns.
        const auto counter = QObject::connect(mPage.get(), &cLoudnessMeter::sigUpdateMeter, [&](int16_t* level) {
            ++emitted;
            EXPECT_EQ(level, mPage->BarValue());
        });
        mPage->sltSetLoudnessData(&d);
        // The lambda refers to this round's counter. Left connected, it would write to a variable
        // that is gone in the next round.
        QObject::disconnect(counter);
        EXPECT_EQ(Reading(), r.reading) << r.window << " " << r.reading;
        ASSERT_EQ(emitted, 1);
        // The value is a pointer that is null until a first reading, so it is checked before it is
        // followed.
        ASSERT_NE(mPage->BarValue(), nullptr);
        EXPECT_EQ(*mPage->BarValue(), r.bar) << r.reading;
        // LRA and true peak are scaled but not limited: 250 gives "25.0", and 32767 / 100 = 327.67
        // gives "327.7".
        EXPECT_EQ(Text(0), r.lra) << r.reading;
        EXPECT_EQ(Text(1), r.prog) << r.reading;
        EXPECT_EQ(Text(2), r.max) << r.reading;
        EXPECT_EQ(Text(3), r.tp) << r.reading;
    }
}

TEST_F(LoudnessMeterPage, BarOnTheScreenRisesOneLuAboveTheReferenceAndIsEmptyAfterAShow)
{
    mPage->show();
    Apply(Config("EBU R128 (+18)", "Both", "Manual", "Momentary", 2, -24));
    // Paints the new scale before the first reading. A full repaint empties the bar, so leaving it
    // until after the reading would lose the level under test.
    loudtest::Screen(mPage.get());
    EXPECT_EQ(mPage->BarValue(), nullptr) << "no reading yet";

    // -23.4 LU: the bar at -23 LU, 1 LU above the reference -24.
    Feed(Data(-234, 0, 0));
    QImage screen = loudtest::Screen(mPage.get());
    // A reference to the panel's own picture, so the later checks follow its current state.
    const MeterPictureLoudness& picture = mPage->Bar()->Picture();
    // LevelToRow counts in hundredths of an LU from the reference. The reading -23.4 is cut to
    // -23, and -23 - (-24) = 1 LU gives 100.
    const int row = picture.LevelToRow(100);
    EXPECT_EQ(BarTop(screen), row) << fptest::Describe(screen, 130, 100).toStdString();
    // The colours go by height: blue at the bottom, green around the reference, orange above the
    // tolerance. The row just over the bar's top must still be black.
    EXPECT_EQ(BarRow(screen, 1), kBlue);
    EXPECT_EQ(BarRow(screen, picture.LevelToRow(0)), kGreen);
    EXPECT_EQ(BarRow(screen, row + 1), QColor(Qt::black));
    fptest::SaveScreenshot(screen, "loudness_meter_running");

    // +3 LU above the reference: orange at the top (tolerance 2).
    Feed(Data(-210, 0, 0));
    screen = loudtest::Screen(mPage.get());
    // -21.0 is 3 LU above -24, hence 300. With tolerance 2, the part at 2.5 LU is orange already
    // and the part at 1.5 LU still green, so a rising bar keeps the colours of its lower rows.
    EXPECT_EQ(BarTop(screen), picture.LevelToRow(300));
    EXPECT_EQ(BarRow(screen, picture.LevelToRow(300)), kOrange);
    EXPECT_EQ(BarRow(screen, picture.LevelToRow(250)), kOrange);
    EXPECT_EQ(BarRow(screen, picture.LevelToRow(150)), kGreen);

    // Shown anew: the bar is empty until the next reading.
    mPage->hide();
    // Showing the page again must not bring back the old level.
    mPage->show();
    screen = loudtest::Screen(mPage.get());
    EXPECT_EQ(BarTop(screen), 0);
    Feed(Data(-300, 0, 0));
    screen = loudtest::Screen(mPage.get());
    // -30 - (-24) = -6 LU, so the bar ends below the reference.
    EXPECT_EQ(BarTop(screen), picture.LevelToRow(-600));
}

TEST_F(LoudnessMeterPage, ReadingColourByAlarmStrictlyAboveEachLevel)
{
    // Reference -23, tolerance 2.
    const struct {
        // With reference -23 and tolerance 2 the limits are -25.0 and -21.0. A reading exactly on
        // a limit keeps the lower colour: -210 is green and -209 orange, -250 is blue and -249
        // green. Alarm texts are matched by case, so "over" counts as unknown and gives gray.
        const char* alarm;
        int16_t momentary;
        QColor colour;
    } rows[] = {
        {"Over", -250, kGreen},   {"Over", -210, kGreen},  {"Over", -209, kOrange},  {"Over", -100, kOrange},
        {"Under", -260, kBlue},   {"Under", -250, kBlue},  {"Under", -249, kGreen},  {"Under", -100, kGreen},
        {"Both", -260, kBlue},    {"Both", -230, kGreen},  {"Both", -209, kOrange},  {"Both", -251, kBlue},
        {"Off", -400, kGray},     {"Off", 0, kGray},       {"", -230, kGray},        {"over", -100, kGray},
    };
    mPage->show();
    for (const auto& r : rows) {
        Apply(Config("EBU R128 (+9)", r.alarm, "Manual", "Momentary", 2, -23));
        Feed(Data(r.momentary, 0, 0));
        // The style sheet shows what was set, and the pixels below show that it reached the
        // screen. The second pixel, at y = 60, lies on the unit, which takes the same colour as
        // the reading.
        EXPECT_EQ(mPage->Readings()->ReadingValue()->styleSheet(),
                  QStringLiteral("QLabel { background-color : %1; color : white; }").arg(r.colour.name()))
            << r.alarm << " " << r.momentary;
        const QImage shot = fptest::Grab(mPage->Readings());
        EXPECT_TRUE(fptest::IsColour(shot, 8, 8, r.colour)) << r.alarm << " " << r.momentary << " "
                                                            << fptest::Describe(shot, 8, 8).toStdString();
        EXPECT_TRUE(fptest::IsColour(shot, 8, 60, r.colour)) << "unit " << r.alarm;
    }
}

TEST_F(LoudnessMeterPage, ConfigurationSetsUnitScaleWindowAndStop)
{
    // The rows run on one page and build on each other. The last one has unknown texts and expects
    // the unit, scale and label that the third row left, so it must stay behind it. Only the mode
    // "Continuous" forbids Stop; an empty mode allows it.
    const struct {
        const char* standard;
        const char* window;
        const char* mode;
        const char* unit;
        int span;
        int bottom;
        const char* ballistics;
        int windowType;
        bool stopAllowed;
    } rows[] = {
        {"ITU BS1770-3", "Momentary", "Manual", "LKFS", 30, 21, "LU-M", 0, true},
        {"EBU R128 (+9)", "Short Term", "Continuous", "LUFS", 33, 23, "LU-ST", 1, false},
        {"EBU R128 (+18)", "Custom", "Manual", "LUFS", 55, 36, "LU-C", 2, true},
        // Unknown texts: unit, scale and label stay, the window is Momentary.
        {"EBU R128", "Long", "", "LUFS", 55, 36, "LU-C", 0, true},
    };
    for (const auto& r : rows) {
        Apply(Config(r.standard, "Over", r.mode, r.window, 1, -18));
        EXPECT_EQ(mPage->Readings()->ReadingUnit()->text(), r.unit) << r.standard;
        EXPECT_EQ(mPage->Bar()->Picture().Span(), r.span) << r.standard;
        EXPECT_EQ(mPage->Bar()->Picture().BottomLevel(), r.bottom) << r.standard;
        EXPECT_EQ(mPage->Bar()->BallisticsLabel()->text(), r.ballistics) << r.window;
        EXPECT_EQ(mPage->WindowType(), r.windowType) << r.window;
        EXPECT_EQ(mPage->StopAllowed(), r.stopAllowed) << r.mode;
        // The button has to follow the rule: a Stop that is not allowed must not be pressable
        // either.
        EXPECT_EQ(Enabled(LoudControls::kStop), r.stopAllowed) << r.mode;
    }
    // The scale's labels and the reference label of the last scale set up.
    Apply(Config("ITU BS1770-3", "Over", "Manual", "Momentary", 1, -9));
    // Held by reference, so the checks after the later configurations read the new labels through
    // it.
    const MeterPictureLoudness& picture = mPage->Bar()->Picture();
    // Labels every 3 LU from -21 to +9 make 30 / 3 + 1 = 11. Label 7 falls on -21 + 7 * 3 = 0,
    // where "Ref" stands in place of a number.
    ASSERT_EQ(picture.ScaleLabelCount(), 11);
    EXPECT_STREQ(picture.ScaleLabel(0).text, "-21");
    EXPECT_STREQ(picture.ScaleLabel(7).text, "Ref");
    EXPECT_STREQ(picture.ScaleLabel(10).text, " +9");
    // The level table counts in hundredths, so the scale's bottom of -21 LU is -2100.
    EXPECT_EQ(picture.LevelTable()[0], -2100);
    ASSERT_EQ(picture.RefLabelCount(), 1);
    EXPECT_STREQ(picture.RefLabel(0).text, "-9");
    mPage->show();
    Apply(Config("ITU BS1770-3", "Over", "Continuous", "Short Term", 1, -24));
    loudtest::Screen(mPage.get()); // the new scale's full repaint empties the bar
    // In the Short Term window the reading comes from -245; the momentary -300 is there to differ
    // from it.
    Feed(Data(-300, -245, 0));
    fptest::SaveScreenshot(loudtest::Screen(mPage.get()), "loudness_meter_itu_short_term_continuous");
    Apply(Config("EBU R128 (+9)", "Over", "Manual", "Momentary", 1, -123));
    // The label holds three characters, so -123 is cut to "-12".
    EXPECT_STREQ(picture.RefLabel(0).text, "-12");
    // The tolerance's segments sit on the new scale: green from -1 LU.
    EXPECT_EQ(picture.RowColour(picture.LevelToRow(-100)), kGreen);
    // With tolerance 1 the green rows include -1 LU and end before +1 LU, where orange begins.
    // This differs from the reading's colour, which turns orange only above the limit, not on it.
    EXPECT_EQ(picture.RowColour(picture.LevelToRow(-100) - 1), kBlue);
    EXPECT_EQ(picture.RowColour(picture.LevelToRow(100)), kOrange);
}

TEST_F(LoudnessMeterPage, ConfigurationFromTheFrontPanelIsIgnored)
{
    // The last argument, 1, marks the configuration as coming from the front panel. Each other
    // value differs from what the page starts with, so a setting that slipped through would fail
    // one of the checks below.
    Apply(Config("ITU BS1770-3", "Both", "Continuous", "Short Term", 3, -20, 1));
    EXPECT_EQ(mPage->Readings()->ReadingUnit()->text(), "LKFS") << "start text";
    // The start text is spelt "LU-St", while a configured short-term window writes "LU-ST", so the
    // two can be told apart.
    EXPECT_EQ(mPage->Bar()->BallisticsLabel()->text(), "LU-St");
    EXPECT_EQ(mPage->WindowType(), 0);
    EXPECT_TRUE(mPage->StopAllowed());
    EXPECT_EQ(mPage->Bar()->Picture().Span(), 55);
    EXPECT_EQ(mPage->Readings()->ReadingColourCount(), 3) << "the preset colours";
}

// ---- transport ---------------------------------------------------------------

TEST_F(LoudnessMeterPage, TransportPressesSendTheirCommands)
{
    mPage->show();
    // The presses form one sequence. Play sends "Start" only when the transport is stopped,
    // otherwise "Play". A press of Pause sends its command but leaves the state at kRunning. Pause
    // is disabled while stopped, so the fourth press does nothing.
    const struct {
        int button;
        const char* sent; // null: nothing
        int state;
        bool pauseEnabled;
    } presses[] = {
        {LoudControls::kPlay, "Play", cLoudnessMeter::kRunning, true},
        {LoudControls::kPause, "Pause", cLoudnessMeter::kRunning, true},
        {LoudControls::kStop, "Stop", cLoudnessMeter::kStopped, false},
        {LoudControls::kPause, nullptr, cLoudnessMeter::kStopped, false}, // disabled
        {LoudControls::kReset, "Reset", cLoudnessMeter::kStopped, false},
        {LoudControls::kPlay, "Start", cLoudnessMeter::kRunning, true},   // after Stop
        {LoudControls::kPlay, "Play", cLoudnessMeter::kRunning, true},
    };
    for (const auto& p : presses) {
        Button(p.button)->click();
        if (p.sent != nullptr) {
            EXPECT_EQ(Next(), Command(p.sent)) << p.sent;
        }
        EXPECT_EQ(mPage->TransportState(), p.state) << p.button;
        EXPECT_EQ(Enabled(LoudControls::kPause), p.pauseEnabled) << p.button;
        // Reset is a plain push: it sends its command and never stays down.
        EXPECT_FALSE(Checked(LoudControls::kReset));
        // Each call adds 0 or 1, so the sum is the number of buttons held down.
        const int checked = Checked(LoudControls::kPlay) + Checked(LoudControls::kPause) + Checked(LoudControls::kStop);
        EXPECT_LE(checked, 1);
        if (p.button == LoudControls::kReset)
            fptest::SaveScreenshot(loudtest::Screen(mPage.get()), "loudness_meter_stopped");
    }
    // Would catch a document from the disabled Pause, or a second one from another press.
    ExpectNothingMore();
}

TEST_F(LoudnessMeterPage, CommandsFromOutsideSetTheButtons)
{
    // The page keeps its state from row to row, so a command that must do nothing is checked
    // against what the row before it left. Commands 0 and 4 run, 1 pauses, 2 stops, 3 changes
    // nothing. Unlike a press of the page's own button, Pause from outside does move the state to
    // kPaused.
    const struct {
        const char* mode;
        int command;
        int state;
        bool play, pause, stop;
    } rows[] = {
        {"Manual", 2, cLoudnessMeter::kStopped, false, false, true},
        {"Manual", 4, cLoudnessMeter::kRunning, true, false, false},
        {"Manual", 1, cLoudnessMeter::kPaused, false, true, false},
        {"Manual", 0, cLoudnessMeter::kRunning, true, false, false},
        {"Manual", 3, cLoudnessMeter::kRunning, true, false, false},  // Reset: nothing
        {"Continuous", 2, cLoudnessMeter::kRunning, true, false, false}, // Stop not allowed
        {"Continuous", 1, cLoudnessMeter::kPaused, false, true, false},
        {"Continuous", 99, cLoudnessMeter::kPaused, false, true, false},
        {"Continuous", -1, cLoudnessMeter::kPaused, false, true, false},
    };
    for (const auto& r : rows) {
        // The mode decides whether command 2 is obeyed, so it is applied before the command.
        Apply(Config("EBU R128 (+18)", "Over", r.mode, "Momentary", 1, -23));
        mPage->sltSetLoudnessCmdFromWeb(r.command);
        EXPECT_EQ(mPage->TransportState(), r.state) << r.mode << " " << r.command;
        EXPECT_EQ(Checked(LoudControls::kPlay), r.play) << r.mode << " " << r.command;
        EXPECT_EQ(Checked(LoudControls::kPause), r.pause) << r.mode << " " << r.command;
        EXPECT_EQ(Checked(LoudControls::kStop), r.stop) << r.mode << " " << r.command;
    }
    // After an outside Stop the page's own Play restarts the measurement.
    Apply(Config("EBU R128 (+18)", "Over", "Manual", "Momentary", 1, -23));
    mPage->sltSetLoudnessCmdFromWeb(2);
    mPage->show();
    Button(LoudControls::kPlay)->click();
    // The outside Stop counts like the page's own, hence "Start" and not "Play". The commands from
    // outside must not be sent on: a document from one of them would be waiting ahead of this one.
    EXPECT_EQ(Next(), Command("Start"));
}

// ---- clusters ----------------------------------------------------------------

TEST_F(LoudnessMeterPage, ClusterListFromTheChannelConfiguration)
{
    // Neighbouring slots with the same id become one cluster, but an id that returns later is
    // listed again: 1, 2, 1 stays three entries. Id 0 is kept at the head of the list and skipped
    // after another cluster, so 0, 0, 4 gives 0 and 4, while 1, 1, 2, 2, 0, 3 gives 1, 2, 3.
    const struct {
        std::vector<int> ids;
        std::vector<int> clusters;
    } rows[] = {
        {{1, 1, 2, 2, 0, 3}, {1, 2, 3}},
        {{1, 2, 1}, {1, 2, 1}},
        {{0, 0, 4}, {0, 4}},
        {{5}, {5}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& r : rows) {
        std::vector<DisplaySlotConfig_t> chans;
        for (int id : r.ids)
            chans.push_back(Slot(static_cast<uint8_t>(id), ("C" + std::to_string(id)).c_str()));
        Clusters(chans);
        ASSERT_EQ(mPage->ClusterCount(), static_cast<int>(r.clusters.size()));
        for (size_t i = 0; i < r.clusters.size(); ++i) {
            EXPECT_EQ(mPage->ClusterId(static_cast<int>(i)), r.clusters[i]);
            EXPECT_EQ(mPage->ClusterName(static_cast<int>(i)), QStringLiteral("C%1").arg(r.clusters[i]));
        }
    }
    Clusters({Slot(1, "Stereo"), Slot(1, "Stereo"), Slot(2, "Surround")});
    // The first cluster is selected and shown at once. The text ends with a space, which the
    // comparisons must include.
    EXPECT_EQ(mPage->ClusterLabel()->text(), "1 : Stereo ");
    // An empty configuration changes nothing.
    mPage->sltSetChanConfig(0, nullptr, false);
    EXPECT_EQ(mPage->ClusterCount(), 2);
}

TEST_F(LoudnessMeterPage, KnobStepsWrapAndSendTheCluster)
{
    mPage->show();
    Clusters({Slot(1, "Main"), Slot(2, "Surround"), Slot(3, "Dolby")});
    QSignalSpy spy(mPage.get(), &cLoudnessMeter::sigSetLoudnessCluster);
    // Each step starts at the cluster the last one left. A step past either end lands on the
    // nearest entry of the other end, not on a remainder: five steps on from the first of three
    // give the first again, where counting round would give the third.
    const struct {
        int16_t count;
        int16_t switchChange;
        const char* label;
        int sent; // 0: nothing
    } steps[] = {
        {1, 0, "2 : Surround ", 2}, {1, 0, "3 : Dolby ", 3},  {1, 0, "1 : Main ", 1},  // past the last: the first
        {-1, 0, "3 : Dolby ", 3},   {0, 2, "3 : Dolby ", 3},  // a press sends it again
        {0, 1, "3 : Dolby ", 0},    {0, 0, "3 : Dolby ", 0},  {-2, 0, "1 : Main ", 1},
        {5, 0, "1 : Main ", 1},     // past the last from the first: the first
    };
    int sent = 0;
    for (const auto& s : steps) {
        Turn(s.count, s.switchChange);
        EXPECT_EQ(mPage->ClusterLabel()->text(), s.label) << s.count << "/" << s.switchChange;
        if (s.sent != 0) {
            EXPECT_EQ(Next(), Cluster(s.sent)) << s.label;
            ++sent;
            // The spy keeps all signals, so its count is compared with a running total; rows
            // marked 0 must not raise it.
            ASSERT_EQ(spy.count(), sent);
            // The signal carries the cluster's id, not its index in the list.
            EXPECT_EQ(spy.last().at(0).toInt(), s.sent);
        }
    }
    ExpectNothingMore();
    // Hidden, the page ignores the knob.
    mPage->hide();
    Turn(1);
    EXPECT_EQ(mPage->ClusterLabel()->text(), "1 : Main ");
    ExpectNothingMore();
}

TEST_F(LoudnessMeterPage, KnobWithoutClustersOnlySaysSo)
{
    mPage->show();
    Turn(1);
    EXPECT_EQ(mPage->ClusterLabel()->text(), "No Source/Presets");
    // A press normally sends the selected cluster again. With no clusters there is nothing to
    // send.
    Turn(0, 2);
    ExpectNothingMore();
}

TEST_F(LoudnessMeterPage, ClusterChosenElsewhereByIdIsRangeChecked)
{
    Clusters({Slot(1, "A"), Slot(2, "B"), Slot(3, "C")});
    // An id selects the entry at id - 1. Ids past the end fall to the first entry and negative
    // ones to the last. INT_MIN is among them because id - 1 does not fit an int there.
    const struct {
        int id;
        int selected;
    } rows[] = {{2, 1}, {3, 2}, {4, 0}, {1000, 0}, {-5, 2}, {INT_MIN, 2}, {INT_MAX, 0}};
    for (const auto& r : rows) {
        mPage->sltUpdateLoudnessCluster(r.id);
        EXPECT_EQ(mPage->SelectedCluster(), r.selected) << r.id;
        // The request carries the id as it was given, even where the selection fell back to
        // another entry.
        EXPECT_EQ(Next(), Cluster(r.id)) << r.id;
    }
    // Id 0 is the exception: it sends nothing.
    mPage->sltUpdateLoudnessCluster(0);
    ExpectNothingMore();

    // The hardware manager's record: no request back.
    LoudnessCluster_t fromFp{2, 1};
    LoudnessCluster_t zero{0, 0};
    LoudnessCluster_t two{2, 0};
    mPage->sltUpdateLoudnessCluster(&fromFp);
    mPage->sltUpdateLoudnessCluster(&zero);
    mPage->sltUpdateLoudnessCluster(static_cast<LoudnessCluster_t*>(nullptr));
    // The loop above ended on index 0. The record marked as from the front panel, the one with id
    // 0 and the null pointer must all leave it there.
    EXPECT_EQ(mPage->SelectedCluster(), 0);
    // The same id 2 without the front panel mark is taken. The check at the end of the test shows
    // that it sends no request.
    mPage->sltUpdateLoudnessCluster(&two);
    EXPECT_EQ(mPage->SelectedCluster(), 1);
    EXPECT_EQ(mPage->ClusterLabel()->text(), "2 : B ");

    // The selection echoed from the front panel while the page is shown.
    mPage->show();
    // The flag marks an echo of the front panel's own selection. A page in view drops it, since it
    // already shows what was chosen; the same id without the flag is taken.
    mPage->sltSetLoudnessCluster(3, true);
    EXPECT_EQ(mPage->SelectedCluster(), 1);
    mPage->sltSetLoudnessCluster(3, false);
    EXPECT_EQ(mPage->SelectedCluster(), 2);
    mPage->hide();
    // Once hidden, the page takes the echo too, so it is up to date when next shown.
    mPage->sltSetLoudnessCluster(1, true);
    EXPECT_EQ(mPage->SelectedCluster(), 0);
    EXPECT_EQ(mPage->ClusterLabel()->text(), "1 : A ");
    ExpectNothingMore();
}

TEST_F(LoudnessMeterPage, BackLeavesForTheLoudnessMenu)
{
    QSignalSpy exits(mPage.get(), &cPageBase::sigExitToPage);
    // The two ways out lead to different pages: Back goes to the loudness menu, the slot to the
    // audio meters.
    mPage->BackButton()->click();
    mPage->sltExitToMeters();
    ASSERT_EQ(exits.count(), 2);
    EXPECT_EQ(exits.at(0).at(0).toInt(), PAGE_LOUDNESS_MENU);
    EXPECT_EQ(exits.at(1).at(0).toInt(), PAGE_AUDIO_METERS);
}

// ---- hostile records ---------------------------------------------------------

TEST_F(LoudnessMeterPage, HostileRecordsAreHandledSafely)
{
    mPage->show();
    // Extreme reference and tolerance: levels stay within their fields.
    for (int extreme : {INT_MAX, INT_MIN, 0}) {
        Apply(Config("EBU R128 (+18)", "Both", "Manual", "Momentary", extreme, extreme));
        // Dividing by -2 gives the tolerance the opposite sign to the reference and stays within
        // an int even for INT_MIN; dividing by -1 would overflow there.
        Apply(Config("ITU BS1770-3", "Over", "Manual", "Momentary", extreme / -2, extreme));
        Feed(Data(INT16_MIN, INT16_MAX, 0, INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX));
        Feed(Data(INT16_MAX, 0, 0));
        // Painting makes the drawing code work with the extreme levels as well. The loop has no
        // expectations of its own: it passes by getting through.
        loudtest::Screen(mPage.get());
    }
    // Texts filled to the brim without a terminator.
    LoudnessConfig_t full{};
    // With no end mark in any text, a reader that looked for one would run on into the next field.
    // Lengths must come from the field sizes.
    std::memset(full.LoudnessStandard, 'E', sizeof full.LoudnessStandard);
    std::memset(full.Alarm, 'O', sizeof full.Alarm);
    std::memset(full.Mode, 'C', sizeof full.Mode);
    std::memset(full.LoudnessWindow, 'M', sizeof full.LoudnessWindow);
    mPage->sltSetLoudnessConfig(&full);
    // A window text that matches none of the known ones falls back to Momentary, which is 0.
    EXPECT_EQ(mPage->WindowType(), 0);
    // A channel configuration claiming 255 chans over the 16 there are, with
    // names filled to the brim.
    std::vector<DisplaySlotConfig_t> chans(16);
    // The ids differ from slot to slot, so none are merged and all 16 slots become clusters.
    for (size_t i = 0; i < chans.size(); ++i) {
        chans[i].ClusterId = static_cast<uint8_t>(i + 1);
        std::memset(chans[i].ClusterName, 'N', sizeof chans[i].ClusterName);
    }
    // The vector holds 16 records, so the count must be limited before the loop over them; reading
    // a 17th would leave the array.
    mPage->sltSetChanConfig(255, chans.data(), false);
    EXPECT_EQ(mPage->ClusterCount(), 16);
    // The unterminated name is cut to 15 characters.
    EXPECT_EQ(mPage->ClusterName(0), QString(15, QLatin1Char('N')));
    // Null records.
    mPage->sltSetLoudnessData(nullptr);
    mPage->sltSetLoudnessConfig(nullptr);
    mPage->sltLeftBottomRotEncEvt(nullptr);
    mPage->sltRightBottomRotEncEvt(nullptr);
    mPage->Bar()->UpdateMeter(nullptr);
    // The buttons have ids 0 to 3, so 7 and -1 must be turned away before they are used to look
    // one up.
    mPage->Transport()->SetButtonChecked(true, 7);
    mPage->Transport()->SetButtonDisabled(true, -1);
    mPage->Transport()->SetButtonChecked(true, LoudControls::kReset);
    EXPECT_FALSE(Checked(LoudControls::kReset));
    // Ids outside the four buttons have no command, so nothing may reach the socket.
    mPage->sltLoudnessBtnClicked(4);
    mPage->sltLoudnessBtnClicked(-1);
    ExpectNothingMore();
}

// ---- panels ------------------------------------------------------------------

TEST(LoudnessPanels, GeometryAndStartTexts)
{
    cPageBase page;
    AreaLoudnessLabels labels(&page);
    AreaLoudnessMeter meter(&page);
    AreaLoudnessButtons buttons(&page);
    // The panels meet without a gap across the page: 0 + 110 = 110, 110 + 92 = 202 and 202 + 118 =
    // 320.
    EXPECT_EQ(labels.geometry(), QRect(0, 0, 110, 240));
    EXPECT_EQ(meter.geometry(), QRect(110, 0, 92, 240));
    EXPECT_EQ(buttons.geometry(), QRect(202, 50, 118, 160));
    EXPECT_TRUE(labels.autoFillBackground());
    EXPECT_FALSE(meter.autoFillBackground());
    // With this attribute Qt does not clear the panel before a paint event, so the meter has to
    // paint all of its area itself.
    EXPECT_TRUE(meter.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(meter.Reference(), -24);
    EXPECT_EQ(meter.BallisticsLabel()->text(), "LU-St");
    EXPECT_EQ(meter.BallisticsLabel()->geometry(), QRect(0, 220, 92, 20));
    EXPECT_EQ(labels.ReadingValue()->text(), "-9.5");
    EXPECT_EQ(labels.ReadingUnit()->text(), "LKFS");
    const char* const captions[] = {"LRA", "PROG", "MAX", "TP"};
    const char* const values[] = {"0.00", "-99.0", "-99.0", "-99.0"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels.Caption(i)->text(), captions[i]);
        EXPECT_EQ(labels.Value(i)->text(), values[i]);
    }
    // The preset reading colours: entry 0 blue (its level has no effect),
    // dark gray above -19, orange above -16.
    EXPECT_EQ(labels.ColourFor(-30.0), kBlue);
    // A level takes effect only above its value, so -19.0 still has the colour below it and -18.9
    // the next.
    EXPECT_EQ(labels.ColourFor(-19.0), kBlue);
    EXPECT_EQ(labels.ColourFor(-18.9), QColor(Qt::darkGray));
    EXPECT_EQ(labels.ColourFor(-16.0), QColor(Qt::darkGray));
    EXPECT_EQ(labels.ColourFor(-15.9), kOrange);
    // Comparisons with NaN are false, so no level is passed and entry 0 remains.
    EXPECT_EQ(labels.ColourFor(std::nan("")), kBlue);
    // The fourth entry fills the table. A reading of 1.0 lies above its level 0 and turns red; the
    // next entry is dropped without disturbing the four.
    labels.AddReadingColour(0, Qt::red);
    labels.AddReadingColour(100, Qt::white); // a fifth: ignored
    EXPECT_EQ(labels.ReadingColourCount(), 4);
    EXPECT_EQ(labels.ColourFor(1.0), QColor(Qt::red));
    labels.SetValues("1", "2", "3", "4", "nan");
    EXPECT_EQ(labels.ReadingValue()->text(), "nan");
    // After clearing, the next colour added becomes entry 0, whose level is not looked at.
    labels.ClearReadingColours();
    labels.AddReadingColour(-2000, Qt::cyan);
    labels.SetValues("1", "2", "3", "4", "-1.0");
    EXPECT_EQ(labels.ColourFor(-1.0), QColor(Qt::cyan)) << "one entry: its colour whatever the reading";
}

TEST(LoudnessPanels, TransportButtonsRelayPressesAndKeepResetUnchecked)
{
    AreaLoudnessButtons buttons;
    QSignalSpy pressed(&buttons, &AreaLoudnessButtons::LoudButtonClicked);
    // The order matters for the checks below: Reset is pressed last, right after Stop, and must
    // not take Stop's check mark away.
    for (int id : {0, 1, 2, 3})
        buttons.Controls()->Button(id)->click();
    ASSERT_EQ(pressed.count(), 4);
    for (int id : {0, 1, 2, 3})
        EXPECT_EQ(pressed.at(id).at(0).toInt(), id);
    EXPECT_FALSE(buttons.Controls()->Button(3)->isCheckable());
    EXPECT_TRUE(buttons.Controls()->Button(2)->isChecked()) << "Stop stays checked after Reset";
    // In an exclusive Qt button group the checked button cannot simply be unchecked, so releasing
    // it needs the panel's own handling.
    buttons.SetButtonChecked(false, 2);
    EXPECT_FALSE(buttons.Controls()->Button(2)->isChecked()) << "the checked button can be released";
    buttons.SetButtonChecked(true, 1);
    // Play and Pause exclude each other: checking one releases the other.
    buttons.SetButtonChecked(true, 0);
    EXPECT_TRUE(buttons.Controls()->Button(0)->isChecked());
    EXPECT_FALSE(buttons.Controls()->Button(1)->isChecked());
    buttons.SetButtonDisabled(true, 1);
    buttons.Controls()->Button(1)->click();
    // A disabled button ignores click(), so the count stays at the four presses made above.
    EXPECT_EQ(pressed.count(), 4);
    // The text is compared as a whole, so a change in spacing or number format, such as "00",
    // fails here too.
    EXPECT_EQ(buttons.Controls()->Button(0)->styleSheet(),
              "QPushButton {background-color:  rgb(00, 40, 0);}QPushButton:focus{border: none;outline: none;}");
    EXPECT_EQ(buttons.Controls()->Button(0)->iconSize(), QSize(60, 60));
}

} // namespace
