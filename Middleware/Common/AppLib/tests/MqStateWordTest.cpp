// The state word held to bytes written out by hand: what Rackd sends is
// exactly those bytes, what a front panel takes from them is the value sent;
// a frame missing or of another size is refused.

#include "HandBytes.h"
#include "MqStateWord.h"

#include <gtest/gtest.h>

namespace {

TEST(MqStateWordTest, AWriterSendsTheBytesOfTheFormAndAReaderTakesTheValueBack)
{
    const struct
    {
        uint32_t value;
        std::string bytes;
    } cases[] = {
        {1080, Bytes({0x38, 0x04, 0x00, 0x00})},
        {0, Bytes({0, 0, 0, 0})},
        {0x80010203u, Bytes({0x03, 0x02, 0x01, 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const MqStateWord frame(c.value);
        EXPECT_EQ(Sent(frame.Frames(), MqStateWord::kFrames), std::vector<std::string>{c.bytes});
        uint32_t read = 1;
        ASSERT_TRUE(MqStateWord::Read(MessageOf({"HwmDlbZoomVideoLinesBin", c.bytes}), &read));
        EXPECT_EQ(read, c.value);
    }
}

TEST(MqStateWordTest, AFrameMissingOrOfAnotherSizeIsRefused)
{
    const std::vector<std::string> refused[] = {
        {"HwmDlbZoomVideoLinesBin"},
        {"HwmDlbZoomVideoLinesBin", ""},
        {"HwmDlbZoomVideoLinesBin", Bytes({0x38, 0x04, 0x00})},
        {"HwmDlbZoomVideoLinesBin", Bytes({0x38, 0x04, 0x00, 0x00, 0x00})},
        {"HwmDlbZoomVideoLinesBin", "1080\n"},
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        uint32_t read = 7;
        EXPECT_FALSE(MqStateWord::Read(MessageOf(refused[i]), &read)) << "shape " << i;
        EXPECT_EQ(read, 7u) << "a refused message leaves the value as it was";
    }
}

TEST(MqStateWordTest, TheValueIsBinaryNotDecimalText)
{
    uint32_t read = 0;
    ASSERT_TRUE(MqStateWord::Read(MessageOf({"HwmDlbZoomVideoLinesBin", "1080"}), &read));
    EXPECT_EQ(read, 0x30383031u) << "four bytes are a word whatever they spell";
}

} // namespace
