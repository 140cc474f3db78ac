// Dolby detection and the AES status on the simulated logic: detection
// words of both sets (bits 21..23 of the first never count), the no-audio
// auto-mutes held at all ones or mirroring the Dolby auto-mutes by the
// operator's choice, the auto-mute writes, and the AES status word's change
// detection.

#include "boardservice/DolbyDetect.h"
#include "AesStatus.h"
#include "ServiceFixture.h"

#include <string>

namespace {

using rackd::cDolbyDetect;

class DolbyDetectTest : public cServiceFixture
{
protected:
    void SetUp() override
    {
        cServiceFixture::SetUp();
        mpDolby = cDolbyDetect::GetInstance();
    }
    // The simulated input takes text, so 0x80000001 is passed as "2147483649". The tests see the
    // word only through a later Update().
    void Detect(int set, uint32_t word) { Input({"dolby", std::to_string(set), std::to_string(word)}); }

    cDolbyDetect* mpDolby = nullptr;
};

struct DetectRow_t {
    const char* what;
    int set;
    uint32_t word;
    bool changed;
};

TEST_F(DolbyDetectTest, DetectionWordChangesOfBothSets)
{
    // Order matters: the rows share one object, so each expected result is relative to the word
    // the earlier rows left for that set. In the fourth row 0x00E00001 without bits 21..23 is 0x1
    // again, hence no change; likewise 0xFF05 keeps the low byte 0x05.
    const DetectRow_t rows[] = {
        {"nothing yet", 0, 0, false},
        {"set 0 bit 0", 0, 0x1, true},
        {"the same", 0, 0x1, false},
        {"bits 21..23 of set 0 only", 0, 0x1 | 0x00E00000u, false},
        {"set 0 bit 31", 0, 0x80000001u, true},
        {"set 1 low byte", 1, 0x05, true},
        {"set 1 above its low byte", 1, 0xFF05, false},
        {"set 1 cleared", 1, 0, true},
    };
    for (const DetectRow_t& r : rows) {
        SCOPED_TRACE(r.what);
        Detect(r.set, r.word);
        EXPECT_EQ(mpDolby->Update(), r.changed);
    }
    // Set 0 still holds its last word after three rows for set 1, so the two sets are kept apart.
    EXPECT_EQ(mpDolby->GetDetect0(), 0x80000001u);
    EXPECT_EQ(mpDolby->GetDetect1(), 0);
}

TEST_F(DolbyDetectTest, NoAudioAutoMutesHeldAtAllOnesOrMirroringTheDolbyOnes)
{
    (void)mpDolby->Update();
    EXPECT_EQ(Reg(95), 0xFF1FFFFFu) << "MuteNA off: all ones";
    EXPECT_EQ(Reg(111), 0xFFu);
    // Marked here so that the check on Writes() concerns the second Update() alone.
    Mark();
    (void)mpDolby->Update();
    EXPECT_TRUE(Writes().empty()) << "already there";

    mpDolby->muAutoMuteMask0 = 0x0000000Fu;
    mpDolby->muAutoMuteMask1 = 0x03u;
    // With false the masks are written inverted: 0x0000000F gives 0xFF1FFFF0 in register 93.
    EXPECT_EQ(mpDolby->WriteAutoMutes(false), 0);
    EXPECT_FALSE(mpDolby->AutoMutesCleared());
    EXPECT_EQ(Reg(93), ~0x0000000Fu & 0xFF1FFFFFu) << "the complement of the player's mask";
    EXPECT_EQ(Reg(109), ~0x03u & 0xFF1FFFFFu);
    mpDolby->SetMuteNA(true);
    (void)mpDolby->Update();
    EXPECT_EQ(Reg(95), Reg(93)) << "MuteNA on: mirrored";
    EXPECT_EQ(Reg(111), Reg(109));

    // With true the masks set above no longer show; both registers go to all ones.
    EXPECT_EQ(mpDolby->WriteAutoMutes(true), 0);
    EXPECT_EQ(Reg(93), 0xFF1FFFFFu);
    EXPECT_EQ(Reg(109), 0xFFu);
    EXPECT_EQ(mpDolby->ClearAutoMutes(), 0);
    EXPECT_TRUE(mpDolby->AutoMutesCleared());
    EXPECT_EQ(Reg(93), 0u);
    EXPECT_EQ(Reg(109), 0u);
    // Register 93 is zero at this point, so all ones in 95 can't come from mirroring.
    mpDolby->SetMuteNA(false);
    (void)mpDolby->Update();
    EXPECT_EQ(Reg(95), 0xFF1FFFFFu);
}

TEST_F(DolbyDetectTest, AesStatusWordChangesOnceThenNot)
{
    cAesStatus* aes = cAesStatus::GetInstance();
    ASSERT_NE(aes, nullptr);
    (void)aes->UpdateAesStatus();
    Input({"aes", std::to_string(0x20005)}); // inputs 1 and 3 locked, bit 17
    // The earlier call, its result dropped, absorbs the starting state, so this 1 comes from the
    // new word.
    EXPECT_EQ(aes->UpdateAesStatus(), 1);
    EXPECT_EQ(aes->miAesStatus, 0x20005);
    EXPECT_EQ(aes->UpdateAesStatus(), 0);
    // Falling back to zero counts as a change too.
    Input({"aes", "0"});
    EXPECT_EQ(aes->UpdateAesStatus(), 1);
}

} // namespace
