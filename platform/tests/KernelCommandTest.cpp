// External commands on the kernel back end: found in the system's folders
// whatever PATH says, and run with a minimal environment of their own and
// SIGPIPE's default action.

#include "Plat.h"

#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class KernelCommandTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (plat::IsSimulated())
            GTEST_SKIP() << "UNIT_SIM is set for this run";
        const char* path = std::getenv("PATH");
        mPath = path != nullptr ? path : "";
    }
    void TearDown() override
    {
        setenv("PATH", mPath.c_str(), 1);
        unsetenv("UNIT_TEST_SECRET");
    }

    // An executable script `name` in a folder of the run root that leaves a
    // marker file when it runs.
    std::string PlantInFolder(const std::string& name)
    {
        const std::string folder = mRunRoot.Path() + "/planted";
        mkdir(folder.c_str(), 0755);
        mMarker = folder + "/ran-" + name;
        std::ofstream(folder + "/" + name) << "#!/bin/sh\ntouch '" << mMarker << "'\nexit 0\n";
        chmod((folder + "/" + name).c_str(), 0755);
        return folder;
    }

    bool MarkerExists() const
    {
        struct stat st;
        return stat(mMarker.c_str(), &st) == 0;
    }

    std::string mPath;
    std::string mMarker;
};

TEST_F(KernelCommandTest, PathOfTheCallerIsNotSearched)
{
    for (const char* name : {"ip", "true", "echo"}) {
        const std::string folder = PlantInFolder(name);
        setenv("PATH", (folder + ":" + mPath).c_str(), 1);
        std::string out;
        const int status = plat::RunCommand({name, "--version"}, &out);
        EXPECT_FALSE(MarkerExists()) << "a planted " << name << " ran";
        if (std::string(name) != "ip") { // not every machine has iproute2
            EXPECT_EQ(status, 0) << name;
        }
    }
}

TEST_F(KernelCommandTest, CommandGetsOnlyTheMinimalEnvironment)
{
    setenv("UNIT_TEST_SECRET", "s3cr3t", 1);
    std::string out;
    ASSERT_EQ(plat::RunCommand({"env"}, &out), 0);
    EXPECT_EQ(out, "PATH=/usr/sbin:/usr/bin:/sbin:/bin\nLC_ALL=C\n");
}

void NoOp(int) {}

// Whatever this process does with SIGPIPE (ignored, as GLib's sockets
// leave it in the streaming programs, or taken by a handler, as the stop's
// deadline takes it), a command starts with its default action: ignored, it
// would pass on to the command, a writer never ended when its reader goes.
TEST_F(KernelCommandTest, CommandStartsWithTheDefaultActionOfSigpipe)
{
    for (void (*disposition)(int) : {SIG_IGN, NoOp}) {
        struct sigaction taken = {};
        taken.sa_handler = disposition;
        sigemptyset(&taken.sa_mask);
        struct sigaction previous = {};
        ASSERT_EQ(sigaction(SIGPIPE, &taken, &previous), 0);
        std::string out;
        const int status = plat::RunCommand({"grep", "SigIgn:", "/proc/self/status"}, &out);
        sigaction(SIGPIPE, &previous, nullptr);
        ASSERT_EQ(status, 0) << out;
        const unsigned long long ignored = std::strtoull(out.c_str() + out.find(':') + 1, nullptr, 16);
        EXPECT_EQ((ignored >> (SIGPIPE - 1)) & 1u, 0u)
            << (disposition == SIG_IGN ? "ignored" : "handled") << " here: " << out;
    }
}

TEST_F(KernelCommandTest, UnknownCommandIsNotStarted)
{
    errno = 0;
    EXPECT_EQ(plat::RunCommand({"no-such-command-anywhere"}), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
