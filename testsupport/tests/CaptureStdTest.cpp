/*
 * Checks that output is captured per stream at the descriptor level. Each test runs a lambda under
 * CaptureStdStreams or StdoutOf and compares what comes back. The lambdas mix stdio, iostream and
 * raw write() on the same descriptor, so replacing a stream buffer alone would not pass. The later
 * tests cover nesting, a throwing call and output of a megabyte.
 */
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// The open file behind a descriptor.
std::pair<dev_t, ino_t> FileOf(int fd)
{
    struct stat st{};
    fstat(fd, &st);
    return {st.st_dev, st.st_ino};
}

TEST(CaptureStd, KeepsTheStreamsApartWhateverWritesThem)
{
    const CapturedOutput c = CaptureStdStreams([] {
        printf("printf ");
        std::cout << "cout ";
        fprintf(stderr, "fprintf ");
        std::cerr << "cerr ";
        (void)!write(STDOUT_FILENO, "write", 5);
        (void)!write(STDERR_FILENO, "write", 5);
    });
    EXPECT_EQ(c.out, "printf cout write");
    EXPECT_EQ(c.err, "fprintf cerr write");
}

TEST(CaptureStd, NestedCapturesEachGetTheirOwnPart)
{
    std::string inner;
    const CapturedOutput outer = CaptureStdStreams([&] {
        printf("before ");
        inner = StdoutOf([] {
            printf("inner");
            fprintf(stderr, "to stderr");
        });
        printf("after");
    });
    EXPECT_EQ(inner, "inner");
    EXPECT_EQ(outer.out, "before after");
    EXPECT_EQ(outer.err, "to stderr"); // StdoutOf leaves stderr alone
}

TEST(CaptureStd, StreamsAreRestoredAfterAThrowingCall)
{
    // Descriptors 1 and 2 keep their numbers whatever they point to, so device and inode are
    // compared before and after to show that the original files are back.
    const auto out = FileOf(STDOUT_FILENO);
    const auto err = FileOf(STDERR_FILENO);
    EXPECT_THROW(CaptureStdStreams([] {
                     printf("lost");
                     throw std::runtime_error("failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(FileOf(STDOUT_FILENO), out);
    EXPECT_EQ(FileOf(STDERR_FILENO), err);
    EXPECT_EQ(StdoutOf([] { printf("next"); }), "next");
}

TEST(CaptureStd, LargeOutputNeverBlocks)
{
    // 1023 characters plus the newline make 1024 bytes a line, and 1024 lines make 1 MiB.
    const std::string line(1023, 'x');
    const std::string out = StdoutOf([&] {
        for (int i = 0; i < 1024; ++i)
            printf("%s\n", line.c_str());
    });
    EXPECT_EQ(out.size(), 1024u * 1024u);
}

} // namespace
