// One SDI input's status as the hardware manager polls it: Update reports a
// change only when the logic's status word or the ST 352 payload changed.

#include "DriverFixture.h"

#include "FpgaSdi.h"
#include "boardservice/SdiStatus.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
