// tools/run-unit.sh against this build tree (no set-up, no build): the unit
// runs on its two simulated boards for a few seconds after start-up, with
// the stand-ins; the script must report success only when every program
// stayed alive and both loudness programs' readings arrived, and must fail
// when a program dies.

#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

// Start-up (the boards, the services, Bootprom's ten seconds) and stop
// take some 15 s beyond the running time.
constexpr Millis kScriptTimeout(120000);

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// True when a line of `text` starts with `start` and holds `part` after it.
bool HasLine(const std::string& text, const std::string& start, const std::string& part)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0 && line.find(part, start.size()) != std::string::npos)
            return true;
    }
    return false;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class RunUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        msSource = Env("UNIT_SOURCE_DIR");
        msBuild = Env("UNIT_TEST_BUILD_DIR");
        ASSERT_FALSE(msSource.empty() || msBuild.empty()) << "run through ctest";
        char folder[] = "/tmp/ru-demo-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        msFolder = folder;
        msRoot = msFolder + "/unit";
    }

    void TearDown() override
    {
        if (!msFolder.empty())
            RemoveTree(msFolder);
    }

    // Runs the script to its end; skips the test when it found no sandbox.
    std::optional<ExitStatus> Run(cProcess& script, const std::string& buildDir, int seconds)
    {
        EXPECT_TRUE(script.Start({"bash", msSource + "/tools/run-unit.sh", "--no-build", "--build-dir", buildDir,
                                  "--root", msRoot, "--for", std::to_string(seconds)}))
            << script.StartError();
        return script.WaitExit(kScriptTimeout);
    }

    std::string msSource;
    std::string msBuild;
    std::string msFolder; // the run root and the test's own files
    std::string msRoot;
};

TEST_F(RunUnitTest, RunsBothBoardsAndShowsTheirReadings)
{
    cProcess script;
    auto status = Run(script, msBuild, 15);
    ASSERT_TRUE(status) << script.Describe();
    if (status->exited && status->code == 77)
        GTEST_SKIP() << script.Stderr();
    ASSERT_TRUE(status->CleanExit()) << script.Describe(12000);

    const std::string out = script.Stdout();
    // Bootprom's hardware-information file, shown.
    EXPECT_NE(out.find("\"ManagementMac\""), std::string::npos) << out;
    // Readings of both boards with a measured momentary loudness (around
    // the feeders' -23 LUFS; "--" when there is none).
    EXPECT_TRUE(HasLine(out, "[main] Loudd  M -2", "LUFS")) << out;
    EXPECT_TRUE(HasLine(out, "[card] Cardloud m1c1  M -2", "LUFS")) << out;
    // The output names the stand-ins and what is not built yet.
    EXPECT_NE(out.find("stand-in"), std::string::npos);
    EXPECT_NE(out.find("not built yet"), std::string::npos);
    for (const char* log : {"/main/logs/Loudd.log", "/main/logs/Bootprom.log", "/main/logs/fake-hbmon.log",
                            "/card/logs/Cardloud.log", "/card/logs/fake-logsink.log"})
        EXPECT_TRUE(IsFile(msRoot + log)) << log;
    // Both programs beat to the heartbeat monitor (the card's over TCP).
    std::ifstream beats(msRoot + "/main/logs/fake-hbmon.log");
    const std::string hb((std::istreambuf_iterator<char>(beats)), std::istreambuf_iterator<char>());
    EXPECT_NE(hb.find("beat Loudd "), std::string::npos) << hb;
    EXPECT_NE(hb.find("beat Cardloud1 "), std::string::npos) << hb;
}

// A build tree whose Cardloud ends at once: the run must fail and say so.
TEST_F(RunUnitTest, FailsWhenAProgramDies)
{
    const std::string bin = msFolder + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    struct Link
    {
        const char* name;
        const char* path;
    };
    for (const Link& l : std::vector<Link>{{"Bootprom", BOOTPROM_PROGRAM},
                                           {"simboard", SIMBOARD_PROGRAM},
                                           {"Loudd", LOUDD_PROGRAM},
                                           {"fake-logsink", FAKE_LOGSINK_PROGRAM},
                                           {"fake-hbmon", FAKE_HBMON_PROGRAM},
                                           {"loudness-feeder", LOUDNESS_FEEDER_PROGRAM}})
        ASSERT_EQ(symlink(l.path, (bin + "/" + l.name).c_str()), 0) << l.name;
    {
        std::ofstream dying(bin + "/Cardloud");
        dying << "#!/bin/sh\necho 'Cardloud stand-in for this test: ending'\nexit 3\n";
    }
    ASSERT_EQ(chmod((bin + "/Cardloud").c_str(), 0755), 0);

    cProcess script;
    auto status = Run(script, bin, 2);
    ASSERT_TRUE(status) << script.Describe();
    if (status->exited && status->code == 77)
        GTEST_SKIP() << script.Stderr();
    EXPECT_TRUE(status->exited && status->code != 0) << script.Describe(12000);
    EXPECT_TRUE(HasLine(script.Stdout(), "run: Cardloud (analysis card) ended", "status 3")) << script.Stdout();
}

} // namespace
