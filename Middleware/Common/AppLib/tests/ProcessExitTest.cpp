// Runs ExitProbe as a separate process: objects left open at exit are closed
// by their singletons before CZMQ shuts down, and CZMQ's signal handler can
// be turned off before or after CZMQ started.

#include "TestRunRoot.h"

#include <cstdio>
#include <string>

namespace {

std::string RunProbe(const std::string& mode, int* status)
{
    const std::string command = std::string(EXIT_PROBE) + " " + mode + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr)
        return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

class ProcessExit : public applibtest::RunRootTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ProcessExit, OpenSocketIsClosedBeforeCzmqShutsDown)
{
    int status = -1;
    const std::string out = RunProbe(GetParam(), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("exiting"), std::string::npos) << out;
    EXPECT_EQ(out.find("dangling"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR: AddressSanitizer"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Objects, ProcessExit,
                         ::testing::Values("logger", "heartbeat", "publisher", "reactor"));

TEST(CzmqSignalHandler, DisabledBeforeFirstUseIsNeverInstalled)
{
    int status = -1;
    const std::string out = RunProbe("disable-first", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("after=default\n"), std::string::npos) << out;
}

TEST(CzmqSignalHandler, DisabledAfterStartIsRemovedAndStaysOff)
{
    int status = -1;
    const std::string out = RunProbe("disable-late", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("before=caught\nafter=default\nagain=default\n"), std::string::npos) << out;
}

} // namespace
