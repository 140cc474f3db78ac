// Whole lines from a pipe, as the register tool reads its standard input.

#include "LineReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

namespace {

using Result = cLineReader::Result;

// The pipe stands in for standard input: the reader under test takes mFds[0] and the test writes
// to mFds[1]. A write end closed early is marked -1, so that TearDown does not close it twice.
class LineReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(pipe(mFds), 0); }
    void TearDown() override
    {
        close(mFds[0]);
        if (mFds[1] >= 0)
            close(mFds[1]);
    }
    void Send(const std::string& text) { ASSERT_EQ(write(mFds[1], text.data(), text.size()), ssize_t(text.size())); }
    // Closing the only write end lets the reader see end of input once it has taken the bytes
    // still in the pipe.
    void EndInput()
    {
        close(mFds[1]);
        mFds[1] = -1;
    }

    int mFds[2] = {-1, -1};
};

TEST_F(LineReaderTest, LinesThatArriveTogetherAreTakenOneByOne)
{
    cLineReader reader(mFds[0]);
    // Three newlines make three lines, the last of them empty: an empty line is an answer, not the
    // end of input.
    Send("1\n16\n\n");
    std::string line;
    ASSERT_EQ(reader.ReadLine(&line), Result::Line);
    EXPECT_EQ(line, "1");
    // The rest is already buffered: waiting must see it although the pipe is empty.
    EXPECT_EQ(reader.WaitForLine(0), Result::Line);
    ASSERT_EQ(reader.ReadLine(&line), Result::Line);
    EXPECT_EQ(line, "16");
    ASSERT_EQ(reader.ReadLine(&line), Result::Line);
    EXPECT_EQ(line, "");
    // Buffer and pipe are both empty now but the write end is open, so the result is Timeout and
    // not End.
    EXPECT_EQ(reader.WaitForLine(20), Result::Timeout);
}

TEST_F(LineReaderTest, APartLineIsNoLineUntilItsNewline)
{
    cLineReader reader(mFds[0]);
    Send("12");
    const auto start = std::chrono::steady_clock::now();
    // The two bytes make the pipe readable, yet without a newline the wait must last its full 50
    // ms.
    EXPECT_EQ(reader.WaitForLine(50), Result::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    Send("3\n");
    EXPECT_EQ(reader.WaitForLine(1000), Result::Line);
    std::string line;
    ASSERT_EQ(reader.ReadLine(&line), Result::Line);
    EXPECT_EQ(line, "123");
}

TEST_F(LineReaderTest, EndOfInputEndsAfterTheLastLine)
{
    cLineReader reader(mFds[0]);
    Send("0");
    EndInput();
    // The input has ended, so the unterminated "0" counts as a line.
    EXPECT_EQ(reader.WaitForLine(1000), Result::Line);
    std::string line;
    ASSERT_EQ(reader.ReadLine(&line), Result::Line);
    EXPECT_EQ(line, "0");
    EXPECT_EQ(reader.WaitForLine(1000), Result::End);
    EXPECT_EQ(reader.ReadLine(&line), Result::End);
    EXPECT_EQ(reader.ReadLine(&line), Result::End);
}

TEST_F(LineReaderTest, ALongLineIsCutAndMarked)
{
    cLineReader reader(mFds[0]);
    const std::string longLine(cLineReader::kMaxLine * 20, 'x');
    // Nothing reads while this is written, so the whole text must fit in the pipe or the write
    // would block.
    Send(longLine + "\n7\n");
    std::string line;
    bool tooLong = false;
    ASSERT_EQ(reader.ReadLine(&line, &tooLong), Result::Line);
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(line, std::string(cLineReader::kMaxLine, 'x'));
    // The cut line's remainder is dropped up to its newline; otherwise this read would return more
    // 'x' characters instead of "7".
    ASSERT_EQ(reader.ReadLine(&line, &tooLong), Result::Line);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(line, "7");
}

} // namespace
