// One SDI input's status as the hardware manager polls it: Update reports a
// change only when the logic's status word or the ST 352 payload changed,
// and what it decoded is what a fresh decode of the same input gives,
// whether it decoded again or kept its last decode.

#include "DriverFixture.h"

#include "FpgaSdi.h"
#include "boardservice/SdiStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Status word of a locked (bit 9), progressive (bit 8) 12G input (bit 13
// with bits 11-10 = 1) whose rate field says 24 Hz (code 3).
constexpr uint32_t kWord12g24 = (1u << 13) | (1u << 10) | (1u << 9) | (1u << 8) | 3u;
// ST 352 payload of a 12G single link (byte 1 0xCE) at 47.95 Hz (code 4).
constexpr uint32_t kPayload12g4795 = 0x4CE;

class SdiStatusTest : public cDriverFixture
{
protected:
    void SetUp() override
    {
        cDriverFixture::SetUp();
        ASSERT_NE(cFpgaSdi::GetInstance(), nullptr);
        Input({"lock-sdi", "0", "1"});
        Input({"sdi-status", "0", std::to_string(kWord12g24)});
        Input({"sdi-word", "0", "0", std::to_string(kPayload12g4795)});
    }
};

TEST_F(SdiStatusTest, PayloadRateRefinesTheWordWithoutCountingAsAChangeEveryPoll)
{
    rackd::cSdiStatus status(0, 0, 0, 0);
    EXPECT_EQ(status.Update(), 1);
    // The payload's rate code replaces the word's.
    EXPECT_EQ(status.GetStatusWord() & 0xFu, 4u);
    EXPECT_EQ(status.Update(), 0);
    EXPECT_EQ(status.Update(), 0);

    Input({"sdi-status", "0", std::to_string(kWord12g24 | (1u << 4))});
    EXPECT_EQ(status.Update(), 1) << "a new word from the logic is a change";
    EXPECT_EQ(status.Update(), 0);
    Input({"sdi-word", "0", "0", std::to_string(0x9CE)});
    EXPECT_EQ(status.Update(), 1) << "a new payload is a change";
    EXPECT_EQ(status.GetStatusWord() & 0xFu, 9u);
}

// Status word of a locked, interlaced HD input (bits 13, 11-10 clear) of
// 1080 lines (format 0) at 25 Hz (code 5).
constexpr uint32_t kWordHd25 = (1u << 9) | 5u;

struct InputState
{
    const char* name;
    bool locked;
    uint32_t word;
    uint32_t payload;
    bool changed; // from the state before
};

void ExpectSameDecode(const rackd::cSdiStatus& polled, const rackd::cSdiStatus& fresh, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(polled.GetStatusWord(), fresh.GetStatusWord());
    EXPECT_EQ(polled.miLockState, fresh.miLockState);
    EXPECT_EQ(polled.mPictureType, fresh.mPictureType);
    EXPECT_EQ(polled.mRxMode, fresh.mRxMode);
    EXPECT_EQ(polled.mi3gLevel, fresh.mi3gLevel);
    EXPECT_EQ(polled.mFrameFormat, fresh.mFrameFormat);
    EXPECT_EQ(polled.miFrameRateCode, fresh.miFrameRateCode);
    EXPECT_EQ(polled.mdFrameRate, fresh.mdFrameRate);
    EXPECT_EQ(polled.mdLineRate, fresh.mdLineRate);
    EXPECT_EQ(polled.mdDisplayRate, fresh.mdDisplayRate);
    EXPECT_EQ(polled.mdClockRate, fresh.mdClockRate);
    EXPECT_EQ(polled.miFractional, fresh.miFractional);
    EXPECT_EQ(polled.miActiveWidth, fresh.miActiveWidth);
    EXPECT_EQ(polled.miActiveLines, fresh.miActiveLines);
    EXPECT_EQ(polled.miPayloadRateKind, fresh.miPayloadRateKind);
    EXPECT_EQ(polled.miPayloadClock, fresh.miPayloadClock);
    EXPECT_EQ(polled.msStatus, fresh.msStatus);
}

// The input polled every step through a run of signals: each poll that
// finds the word and the payload as they were keeps the last decode, which
// must be the decode a status seeing the input for the first time makes.
TEST_F(SdiStatusTest, APollOfAnUnchangedInputKeepsADecodeEqualToAFreshOne)
{
    const std::vector<InputState> states = {
        {"12G at 47.95 Hz by its payload", true, kWord12g24, kPayload12g4795, true},
        {"the same again", true, kWord12g24, kPayload12g4795, false},
        {"a new payload: 50 Hz", true, kWord12g24, 0x9CE, true},
        {"HD 1080i25, no payload read", true, kWordHd25, 0x9CE, true},
        {"unlocked", false, kWordHd25, 0x9CE, true},
        {"locked again", true, kWordHd25, 0x9CE, true},
        {"12G again at 47.95 Hz", true, kWord12g24, kPayload12g4795, true},
    };
    rackd::cSdiStatus polled(0, 0, 0, 0);
    for (const InputState& state : states) {
        Input({"lock-sdi", "0", state.locked ? "1" : "0"});
        Input({"sdi-status", "0", std::to_string(state.word)});
        Input({"sdi-word", "0", "0", std::to_string(state.payload)});
        // The first state is the first poll: a change from nothing read.
        EXPECT_EQ(polled.Update(), state.changed ? 1 : 0) << state.name;
        EXPECT_EQ(polled.Update(), 0) << state.name << ", polled again";
        rackd::cSdiStatus fresh(0, 0, 0, 0);
        (void)fresh.Update();
        ExpectSameDecode(polled, fresh, state.name);
    }
}

} // namespace
