// The Speaker Options and Speaker Settings pages: incoming settings,
// slider moves, knob steps and option choices -> the records each page
// hands to the state page (copied during the emission), with its page index.

#include "menupages/PageToneMeters.h"
#include "menupages/PageToneSettings.h"

#include "FakeWindowSystem.h"
#include "OptionButton.h"
#include "Screenshot.h"
#include "Singleton.h"
#include "Slider.h"
#include "widgets/ButtonMain.h"
#include "widgets/TextSlider.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace touchdeck;

// The tests drive the two speaker pages through their slots and widgets and read back what they
// emit. The fixture connects both pages' sigSetToneInfoData to one list, mSent, so records stand
// there in emission order and the page index tells which page sent them. Tests load a page with a
// record built by Tone(), act on it and then compare entries of the list. The pages live as long
// as one test, and the list starts empty with each fixture.
struct SentTone
{
    ToneControl_s tone;
    PageIndex_e page;
};

// The record starts zeroed, so Save and OriginFromFp are 0 on the way in, and a 1 in a sent record
// was put there by the page. Since at most one byte less than the field is copied, the zero after
// the text stays in place.
ToneControl_s Tone(int treble, int bass, int volume, int alwaysOn, uint8_t lowCut, const char* mute)
{
    ToneControl_s t{};
    t.TrebleDb = treble;
    t.BassDb = bass;
    t.VolumeReference = volume;
    t.AlwaysOn = alwaysOn;
    t.LowCutOn = lowCut;
    std::memcpy(t.SpeakerMute, mute, strnlen(mute, sizeof(t.SpeakerMute) - 1));
    return t;
}

// The pages are destroyed before the singleton registry is reset, so neither page outlives the
// singletons it may use. The fake window system is installed before the first page is built.
class SpeakerPagesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        fptest::cFakeWindowSystem::Install();
        mOptions = std::make_unique<cPageToneMeters>();
        mSettings = std::make_unique<cPageToneSettings>();
        for (cSpeakerPageBase* page : {static_cast<cSpeakerPageBase*>(mOptions.get()),
                                       static_cast<cSpeakerPageBase*>(mSettings.get())})
            QObject::connect(page, &cSpeakerPageBase::sigSetToneInfoData,
                             [this](ToneControl_s* t, PageIndex_e p) { mSent.push_back({*t, p}); });
    }
    void TearDown() override
    {
        mOptions.reset();
        mSettings.reset();
        SingletonRegistry::ResetAll();
    }
    // Steps go to the Speaker Options page only. A positive count turns one way, a negative one
    // the other, and sw carries the switch value, which is 0 for a plain turn.
    void Knob(int count, int sw = 0)
    {
        RotaryEncEvent_t e{0, static_cast<int16_t>(count), static_cast<int16_t>(sw), 0};
        mOptions->sltLeftBottomRotEncEvt(&e);
    }
    std::unique_ptr<cPageToneMeters> mOptions;
    std::unique_ptr<cPageToneSettings> mSettings;
    std::vector<SentTone> mSent;
};

TEST_F(SpeakerPagesTest, IncomingValuesAreShownAndNotSentBack)
{
    ToneControl_s in = Tone(6, -4, 12, 2, 1, "Always Mute");
    mOptions->sltSetValues(&in);
    mSettings->sltSetValues(&in);
    // Loading values moves sliders and checks buttons, and those changes must not come out as user
    // changes, or a page would answer each incoming record with one of its own.
    EXPECT_TRUE(mSent.empty());
    // One slider position is worth 2 dB: a treble of 6 shows as 3 and a bass of -4 as -2. The
    // volume reference is shown with a minus sign, 12 as "-12".
    EXPECT_EQ(mOptions->Treble()->Value(), 3);
    EXPECT_EQ(mOptions->Bass()->Value(), -2);
    EXPECT_EQ(mOptions->VolumePicker()->Text(), QStringLiteral("-12"));
    EXPECT_TRUE(mOptions->MuteOptions()->Button(2)->isChecked());
    EXPECT_TRUE(mSettings->MuteOptions()->Button(2)->isChecked());
    // Button 0 of the low cut options is the "on" choice, so LowCutOn 1 checks it, while 0 checks
    // button 1.
    EXPECT_TRUE(mSettings->LowCutOptions()->Button(0)->isChecked());
    mOptions->show();
    fptest::SaveScreenshot(mOptions.get(), "menupages_speaker_options");
    mSettings->show();
    fptest::SaveScreenshot(mSettings.get(), "menupages_speaker_settings");
}

TEST_F(SpeakerPagesTest, SpeakerOptionsChangesSendFreshRecords)
{
    // Each row names the one change and the whole record expected after it, so fields that were
    // not touched must come back as loaded. The mute buttons do not follow the AlwaysOn numbers:
    // button 0 gives 1, button 1 gives 0 and button 2 gives 2.
    const struct
    {
        const char* name;
        std::function<void(SpeakerPagesTest&)> act;
        int treble, bass, volume, alwaysOn;
        const char* mute;
        uint8_t save;
    } rows[] = {
        {"BassMoveKeepsIncomingTreble", [](auto& t) { t.mOptions->Bass()->Increment(); }, 6, -2, 12, 2, "Always Mute", 0},
        {"TrebleToTheTop",
         [](auto& t) {
             // The slider starts at position 3 for 6 dB. Nine steps would lead to 12, but it stops
             // at 6, which is sent as 12 dB.
             for (int i = 0; i < 9; ++i)
                 t.mOptions->Treble()->Increment();
         },
         12, -4, 12, 2, "Always Mute", 0},
        {"VolumeJumpsTen", [](auto& t) { t.mOptions->VolumePicker()->sltRightExtraBtnClicked(); }, 6, -4, 22, 2,
         "Always Mute", 0},
        {"NeverMute", [](auto& t) { t.mOptions->MuteOptions()->Button(0)->click(); }, 6, -4, 12, 1, "Never Mute", 0},
        {"MuteWithHeadphone", [](auto& t) { t.mOptions->MuteOptions()->Button(1)->click(); }, 6, -4, 12, 0,
         "Mute with Headphone Insertion", 0},
        {"SetToFlat", [](auto& t) { t.mOptions->FlatButton()->click(); }, 0, 0, 12, 2, "Always Mute", 0},
        {"BackSaves", [](auto& t) { t.mOptions->BackButton()->click(); }, 6, -4, 12, 2, "Always Mute", 1},
    };
    for (const auto& r : rows) {
        ToneControl_s in = Tone(6, -4, 12, 2, 1, "Always Mute");
        // The rows share one page, so loading the same record again undoes the previous row's
        // change before the next one acts.
        mOptions->sltSetValues(&in);
        mSent.clear();
        r.act(*this);
        ASSERT_FALSE(mSent.empty()) << r.name;
        // An action such as the repeated treble step can send several records; the last one holds
        // the final state.
        const SentTone& s = mSent.back();
        EXPECT_EQ(s.page, PAGE_SPEAKER_OPTIONS) << r.name;
        EXPECT_EQ(s.tone.TrebleDb, r.treble) << r.name;
        EXPECT_EQ(s.tone.BassDb, r.bass) << r.name;
        EXPECT_EQ(s.tone.VolumeReference, r.volume) << r.name;
        EXPECT_EQ(s.tone.AlwaysOn, r.alwaysOn) << r.name;
        EXPECT_STREQ(s.tone.SpeakerMute, r.mute) << r.name;
        EXPECT_EQ(s.tone.Save, r.save) << r.name;
        EXPECT_EQ(s.tone.OriginFromFp, 1) << r.name;
    }
}

// The text, not AlwaysOn, picks the button: AlwaysOn is 1 in both records, yet "Sometimes" must
// clear the button that "Never Mute" had checked.
TEST_F(SpeakerPagesTest, UnknownMuteTextChecksNothingAndSendsAnEmptyText)
{
    ToneControl_s in = Tone(0, 0, 0, 1, 0, "Never Mute");
    mOptions->sltSetValues(&in);
    ToneControl_s odd = Tone(0, 0, 0, 1, 0, "Sometimes");
    mOptions->sltSetValues(&odd);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mOptions->MuteOptions()->Button(i)->isChecked()) << i;
    mOptions->Bass()->Decrement();
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_STREQ(mSent[0].tone.SpeakerMute, "");
    ToneControl_s unterminated = Tone(0, 0, 0, 1, 0, "");
    // The field is filled to its last byte with no terminating zero, so the page has to stop
    // reading at the end of the field. The text matches no option and goes out empty.
    std::memset(unterminated.SpeakerMute, 'A', sizeof(unterminated.SpeakerMute));
    unterminated.VolumeReference = 999;
    mOptions->sltSetValues(&unterminated);
    mOptions->FlatButton()->click();
    EXPECT_STREQ(mSent.back().tone.SpeakerMute, "");
    EXPECT_EQ(mSent.back().tone.VolumeReference, 0) << "an index outside the table is not taken";
}

// Without a loaded record the pages start from zero, so one treble step down gives -2 dB, and the
// change is sent without waiting for settings to arrive.
TEST_F(SpeakerPagesTest, ChangesBeforeAnySettingsAreSentAtOnce)
{
    mOptions->Treble()->Decrement();
    mSettings->LowCutOptions()->Button(0)->click();
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_EQ(mSent[0].tone.TrebleDb, -2);
    EXPECT_EQ(mSent[1].page, PAGE_SPEAKER_SETTINGS);
    EXPECT_EQ(mSent[1].tone.LowCutOn, 1);
}

TEST_F(SpeakerPagesTest, KnobStepsTheFocusedSliderOnlyWhileShown)
{
    ToneControl_s in = Tone(0, 0, 0, 1, 0, "Never Mute");
    mOptions->sltSetValues(&in);
    Knob(1);
    EXPECT_TRUE(mSent.empty()) << "hidden page";
    mOptions->show();
    EXPECT_EQ(mOptions->Focused(), mOptions->Treble()) << "showing focuses treble";
    // Two steps up and one down send 2, 4 and 2 dB. The turn by 3 and the switch event add
    // nothing, which leaves three records.
    Knob(1);
    Knob(1);
    Knob(-1);
    Knob(3); // only single steps move
    Knob(0, 4);
    ASSERT_EQ(mSent.size(), 3u);
    EXPECT_EQ(mSent[1].tone.TrebleDb, 4);
    EXPECT_EQ(mSent[2].tone.TrebleDb, 2);
    // Pressing a slider moves the focus to it. The signal is emitted directly, with the slider as
    // its own argument, in place of a real press.
    emit mOptions->Bass()->sigSliderPressed(mOptions->Bass());
    Knob(-1);
    EXPECT_EQ(mSent.back().tone.BassDb, -2);
    EXPECT_EQ(mSent.back().tone.TrebleDb, 2);
    const size_t before = mSent.size();
    emit mOptions->MuteOptions()->sigSliderPressed(mOptions->MuteOptions());
    Knob(1);
    Knob(0, 2);
    EXPECT_EQ(mSent.size(), before) << "the option buttons have the focus";
}

// This page fills in only its own choices: treble and volume go out as 0 although 6 was loaded for
// both. The low cut click comes first, so the three later records must carry the 1 it set, and
// only Back sets Save.
TEST_F(SpeakerPagesTest, SpeakerSettingsSendsMuteAndLowCut)
{
    ToneControl_s in = Tone(6, 6, 6, 0, 0, "Mute with Headphone Insertion");
    mSettings->sltSetValues(&in);
    EXPECT_TRUE(mSettings->LowCutOptions()->Button(1)->isChecked());
    mSettings->LowCutOptions()->Button(0)->click();
    mSettings->MuteOptions()->Button(2)->click();
    mSettings->FlatButton()->click();
    mSettings->BackButton()->click();
    ASSERT_EQ(mSent.size(), 4u);
    for (const SentTone& s : mSent) {
        EXPECT_EQ(s.page, PAGE_SPEAKER_SETTINGS);
        EXPECT_EQ(s.tone.TrebleDb, 0);
        EXPECT_EQ(s.tone.VolumeReference, 0);
        EXPECT_EQ(s.tone.LowCutOn, 1);
    }
    // The first record comes from the low cut click, so its mute text is still the loaded one; the
    // second shows the new choice.
    EXPECT_STREQ(mSent[0].tone.SpeakerMute, "Mute with Headphone Insertion");
    EXPECT_EQ(mSent[1].tone.AlwaysOn, 2);
    EXPECT_STREQ(mSent[1].tone.SpeakerMute, "Always Mute");
    EXPECT_EQ(mSent[2].tone.Save, 0);
    EXPECT_EQ(mSent[3].tone.Save, 1);
}

} // namespace
