// tools/run-unit.sh against this build tree (no set-up, no build), as a
// person runs it: the whole unit on its two simulated boards for a bounded
// time. The run must succeed only when every program ran and beat, and what
// the unit makes arrived: valid loudness readings, moving meter levels, the
// streams at the media server, the front panels' images where the unit's
// installation puts them, a picture of every display; each back-end
// program killed and started again must come back, to the state it had; the
// run must fail, naming the program, when one of them dies or does not come
// back to it; each program stopped alone on loaded cores must end by itself,
// with its own status, within the supervisor's deadline.

#include "testsupport/FileText.h"
#include "testsupport/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

// Start-up (the boards, the services, Bootprom's ten seconds, the displays)
// and the stop take up to a minute beyond the running time on a loaded
// machine; the fault test's restarts, each waiting up to 20 s for the
// program's state, add up to three more on two busy cores (a run whose
// restarted programs never come back waits out every one of them), and the
// stop test, each program stopped alone within 5 s, one more.
constexpr int kRunSeconds = 60;
constexpr Millis kScriptTimeout((kRunSeconds + 360) * 1000);

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool HasLine(const std::string& text, const std::string& start, const std::string& part = "")
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0 && line.find(part, start.size()) != std::string::npos)
            return true;
    }
    return false;
}

// Width and height from a PNG file's IHDR chunk (big-endian words at bytes
// 16 and 20, after the 8-byte signature and the chunk's length and type).
bool PngSize(const std::string& bytes, uint32_t* width, uint32_t* height)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    *width = word(16);
    *height = word(20);
    return true;
}

// The files of a folder: name -> contents (empty when there is no folder).
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_REG)
            files[entry->d_name] = FileText(folder + "/" + entry->d_name);
    }
    closedir(dir);
    return files;
}

// The path of one of the programs the run takes from a build tree.
std::string RunProgram(const std::string& name)
{
    for (const std::string& path : std::vector<std::string>{UNIT_RUN_PROGRAMS}) {
        if (path.substr(path.rfind('/') + 1) == name)
            return path;
    }
    return "";
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// The program a stop line names: "Cardloud-3 (analysis card)" -> "Cardloud",
// "Barview-left (main board)" -> "Barview".
std::string ProgramOf(const std::string& who)
{
    const std::string name = who.substr(0, who.find(' '));
    return name.substr(0, name.find('-'));
}

// One line of the run's stop test: "run: stop test: <who> ended <ms> ms
// after its SIGTERM (<cpu> ms of CPU), status <status>" (the CPU figure is
// left out when the shell could not read it).
struct StopRecord
{
    std::string who;
    long ms = -1;
    long cpuMs = -1;
    int status = -1;
};

std::vector<StopRecord> StopTestRecords(const std::string& out)
{
    std::vector<StopRecord> records;
    const std::string start = "run: stop test: ";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t ended = line.find(" ended ");
        if (line.rfind(start, 0) != 0 || ended == std::string::npos)
            continue;
        StopRecord record;
        record.who = line.substr(start.size(), ended - start.size());
        const char* rest = line.c_str() + ended;
        if (sscanf(rest, " ended %ld ms after its SIGTERM (%ld ms of CPU), status %d", &record.ms, &record.cpuMs,
                   &record.status) != 3 &&
            sscanf(rest, " ended %ld ms after its SIGTERM, status %d", &record.ms, &record.status) != 2)
            ADD_FAILURE() << "malformed stop line: " << line;
        records.push_back(record);
    }
    return records;
}

// The fault test's lines: each back-end program killed in turn (SIGKILL)
// and started again, as the supervisor would, ran and beat again and came
// back to what it published before the kill: Rackd the stand-in's preset 1
// (eight clusters) and volume 50 % (512 of the 10-bit register), Cardd the
// card's preset 1, Cardloud its cluster.
void ExpectEachBackEndProgramCameBack(const std::string& out)
{
    for (const char* program : {"Rackd (main board)", "Loudd (main board)", "Cardd (analysis card)"}) {
        EXPECT_TRUE(HasLine(out, std::string("run: fault test: ") + program + " killed (SIGKILL)")) << program;
        EXPECT_TRUE(HasLine(out, std::string("run: fault test: ") + program + " runs again and beats")) << out;
    }
    EXPECT_TRUE(HasLine(out, "run: fault test: Cardloud-1 (analysis card) runs again")) << out;
    EXPECT_TRUE(HasLine(out, "run: fault test: Rackd (main board) came back to the same state",
                        "Rackd signal: PresetCount=8 ")) << out;
    EXPECT_TRUE(HasLine(out, "run: fault test: Rackd (main board) came back to the same state",
                        "Rackd volume: Value=512 Mute=false")) << out;
    EXPECT_TRUE(HasLine(out, "run: fault test: Cardd (analysis card) came back to the same state",
                        "Cardd matrix: PresetCount=8 ")) << out;
    EXPECT_TRUE(HasLine(out, "run: fault test: Cardloud-1 (analysis card) came back to the same state",
                        "Cardloud-1 readings: cluster 1")) << out;
    EXPECT_TRUE(HasLine(out, "run: fault test: done")) << out;
}

class RunUnitProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        msSource = Env("UNIT_SOURCE_DIR");
        msBuild = Env("UNIT_TEST_BUILD_DIR");
        ASSERT_FALSE(msSource.empty() || msBuild.empty()) << "run through ctest";
        char folder[] = "/tmp/ru-unit-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        msFolder = folder;
        msRoot = msFolder + "/unit";
    }

    void TearDown() override
    {
        if (!msFolder.empty())
            nftw(msFolder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // Runs the script to its end. The programs' leaks are their own tests'
    // business: a sanitizer build leaves leak checking off here. The strict
    // string check is off too: on the virtual screens, X's keymap library
    // duplicates reply texts that carry no terminator (a report inside a
    // system library at every front panel's start); the programs' own tests
    // keep the check.
    std::optional<ExitStatus> Run(cProcess& script, const std::string& buildDir, int seconds,
                                  const std::vector<std::string>& extra = {})
    {
        StartRun(script, buildDir, seconds, extra);
        return script.WaitExit(kScriptTimeout);
    }

    void StartRun(cProcess& script, const std::string& buildDir, int seconds,
                  const std::vector<std::string>& extra = {})
    {
        cProcess::Options options;
        options.env = {"DISPLAY", "ASAN_OPTIONS=" + Env("ASAN_OPTIONS") + ":detect_leaks=0:strict_string_checks=0"};
        std::vector<std::string> argv = {"bash", msSource + "/tools/run-unit.sh", "--no-build", "--build-dir",
                                         buildDir, "--root", msRoot, "--for", std::to_string(seconds)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        EXPECT_TRUE(script.Start(argv, options)) << script.StartError();
    }

    std::string msSource;
    std::string msBuild;
    std::string msFolder; // the run root and the test's own files
    std::string msRoot;
};

// One run of the whole unit serves three ends (each run costs minutes of
// two cores' time under the sanitizers). Its fault test kills each back-end
// program in turn (SIGKILL) and starts it again, as the supervisor would: it
// must run and beat again, come back to its state, and no other program may
// end; what the unit makes must still arrive at the end. The run ends with
// its stop test: each program of the unit stopped alone (SIGTERM) while a
// busy loop per core loads the cores, as on a unit whose other programs are
// busy. Each must end by itself with its own status within the supervisor's
// 5 s (the script kills it then, and fails); the time each took and the CPU
// it used are printed, the longest per program.
TEST_F(RunUnitProcessTest, TheWholeUnitRunsBeatsMeasuresStreamsAndShows)
{
    cProcess script;
    auto status = Run(script, msBuild, kRunSeconds, {"--faults", "--stop-test"});
    ASSERT_TRUE(status) << script.Describe();
    if (status->exited && status->code == 77)
        GTEST_SKIP() << script.Stderr();
    const std::string out = script.Stdout();
    ASSERT_TRUE(status->CleanExit()) << script.Describe(20000);
    EXPECT_TRUE(HasLine(out, "run: OK: every program ran and beat")) << out;
    ExpectEachBackEndProgramCameBack(out);

    // Every program of the unit beat to the heartbeat monitor (the card's
    // over TCP), each display under its own key.
    const std::string hb = FileText(msRoot + "/main/logs/fake-hbmon.log");
    for (const char* key : {"Rackd", "Loudd", "Touchdeck", "BarviewLeft", "BarviewRight", "Codecview", "Metaview",
                            "Cardd", "Cardloud1"})
        EXPECT_NE(hb.find(std::string("beat ") + key + " "), std::string::npos) << key;

    // The programme reached the measurements: both boards' loudness programs
    // published readings and both hardware managers' meter levels moved.
    EXPECT_TRUE(HasLine(out, "[card] Cardloud m1c1  M ", "LUFS")) << out;
    EXPECT_TRUE(HasLine(out, "run: [main] Rackd MeterData: ", "; levels moving")) << out;
    EXPECT_TRUE(HasLine(out, "run: [card] Cardd ProbeMeterData-1: ", "; levels moving")) << out;

    // The media server got the main board's audio stream (two channels
    // decoded) and the card's data stream, each with a valid token, and no
    // identifier from two publishers.
    const std::string streams = FileText(msRoot + "/media/streams.txt");
    EXPECT_TRUE(HasLine(streams, "stream C7_M1_1_astream token valid")) << streams;
    EXPECT_EQ(streams.find("COLLISION"), std::string::npos) << streams;
    EXPECT_TRUE(HasLine(streams, "stream C7_U1_5_dstream token valid")) << streams;
    EXPECT_TRUE(HasLine(streams, "  audio ", "ch2 ")) << streams;

    // The front panels' images, in the main board's image folder: each one
    // the generator draws (here into a folder of the test's own).
    cProcess generator;
    cProcess::Options offscreen;
    offscreen.env = {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=" + Env("ASAN_OPTIONS") + ":detect_leaks=0"};
    ASSERT_TRUE(generator.Start({RunProgram("fpimagegen"), msFolder + "/images"}, offscreen)) << generator.StartError();
    const auto drawn = generator.WaitExit(Millis(60000));
    ASSERT_TRUE(drawn && drawn->CleanExit()) << generator.Describe();
    const std::map<std::string, std::string> images = FolderFiles(msFolder + "/images");
    const std::map<std::string, std::string> installed =
        FolderFiles(msRoot + "/main/home/tamsk/mainboard/app/bin/Images");
    ASSERT_FALSE(images.empty());
    for (const auto& [name, bytes] : images) {
        EXPECT_TRUE(installed.count(name) == 1 && installed.at(name) == bytes)
            << name << " is not in the run's image folder as drawn";
    }

    // A picture of each display, 320 x 240, when the run had virtual
    // screens (without Xvfb the displays run offscreen, unseen).
    if (out.find("displays: one virtual screen each") != std::string::npos) {
        for (const char* display : {"Touchdeck", "Barview-left", "Barview-right", "Codecview", "Metaview"}) {
            uint32_t width = 0, height = 0;
            ASSERT_TRUE(PngSize(FileText(msRoot + "/screens/" + display + ".png"), &width, &height)) << display;
            EXPECT_EQ(width, 320u) << display;
            EXPECT_EQ(height, 240u) << display;
        }
    }

    EXPECT_FALSE(HasLine(out, "run: ", "did not stop within")) << out;
    const std::vector<std::string> unit = {"Rackd",     "Loudd",    "Touchdeck", "Barview", "Codecview", "Metaview",
                                           "Audiocast", "Cardd",    "Cardloud",  "Cardcast"};
    std::map<std::string, StopRecord> longest;
    for (const StopRecord& record : StopTestRecords(out)) {
        EXPECT_EQ(record.status, 0) << record.who << " did not end with its own status";
        const std::string program = ProgramOf(record.who);
        if (longest.count(program) == 0 || longest[program].ms < record.ms)
            longest[program] = record;
    }
    printf("longest stop of each program stopped alone on loaded cores (SIGTERM to end, CPU used):\n");
    for (const std::string& program : unit) {
        EXPECT_EQ(longest.count(program), 1u) << program << " was not stopped\n" << out;
        if (longest.count(program) != 0)
            printf("  %-10s %6ld ms  %6ld ms of CPU\n", program.c_str(), longest[program].ms, longest[program].cpuMs);
    }
}

// An application server that never sends its preset and settings again
// after a restart: the restarted programs cannot come back to their state,
// and the fault test must say so. The stand-in runs as usual behind a
// relay that drops "resend" from the control pipe. Only the two programs
// the test judges are killed.
TEST_F(RunUnitProcessTest, FailsWhenARestartedProgramDoesNotComeBackToItsState)
{
    const std::string bin = msFolder + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    std::string appserver;
    for (const std::string& path : std::vector<std::string>{UNIT_RUN_PROGRAMS}) {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name == "unit-appserver")
            appserver = path;
        else
            ASSERT_EQ(symlink(path.c_str(), (bin + "/" + name).c_str()), 0) << name;
    }
    {
        std::ofstream relay(bin + "/unit-appserver");
        relay << "#!/bin/bash\n"
                 "# unit-appserver --control FIFO, without resends\n"
                 "outer=$2 inner=$2.inner\n"
                 "mkfifo -m 600 \"$outer\" \"$inner\" || exit 1\n"
                 "'" << appserver << "' --control \"$inner\" & child=$!\n"
                 "trap 'kill -TERM $child; wait $child; exit $?' TERM INT\n"
                 "exec 3<>\"$outer\" 4<>\"$inner\"\n"
                 "while read -r line <&3; do [ \"$line\" = resend ] || echo \"$line\" >&4; done\n";
    }
    ASSERT_EQ(chmod((bin + "/unit-appserver").c_str(), 0755), 0);

    cProcess script;
    auto status = Run(script, bin, kRunSeconds, {"--faults-of", "Rackd,Cardd"});
    ASSERT_TRUE(status) << script.Describe();
    if (status->exited && status->code == 77)
        GTEST_SKIP() << script.Stderr();
    const std::string out = script.Stdout();
    EXPECT_TRUE(status->exited && status->code == 1) << script.Describe(20000);
    EXPECT_TRUE(HasLine(out, "run: FAILED: fault test: Rackd (main board) did not come back to the same Rackd signal"))
        << out;
    EXPECT_TRUE(HasLine(out, "run: FAILED: fault test: Cardd (analysis card) did not come back to the same Cardd matrix"))
        << out;
}

// A build tree whose Cardd ends at once and whose Cardcast takes no notice
// of SIGTERM: the run must fail and name both, the second once its stop
// test killed it after the supervisor's 5 s.
TEST_F(RunUnitProcessTest, FailsNamingTheProgramThatDiedAndTheOneThatDidNotStop)
{
    const std::string bin = msFolder + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    for (const std::string& path : std::vector<std::string>{UNIT_RUN_PROGRAMS}) {
        const std::string name = path.substr(path.rfind('/') + 1);
        // A link would let the stand-ins below overwrite the real programs.
        if (name != "Cardd" && name != "Cardcast") {
            ASSERT_EQ(symlink(path.c_str(), (bin + "/" + name).c_str()), 0) << name;
        }
    }
    {
        std::ofstream dying(bin + "/Cardd");
        dying << "#!/bin/sh\necho 'Cardd stand-in for this test: ending'\nexit 3\n";
        std::ofstream deaf(bin + "/Cardcast");
        deaf << "#!/bin/sh\ntrap '' TERM\necho 'Cardcast stand-in for this test: SIGTERM ignored'\n"
                "while :; do sleep 1; done\n";
    }
    ASSERT_EQ(chmod((bin + "/Cardd").c_str(), 0755), 0);
    ASSERT_EQ(chmod((bin + "/Cardcast").c_str(), 0755), 0);

    cProcess script;
    auto status = Run(script, bin, 5, {"--stop-test"});
    ASSERT_TRUE(status) << script.Describe();
    if (status->exited && status->code == 77)
        GTEST_SKIP() << script.Stderr();
    const std::string out = script.Stdout();
    EXPECT_TRUE(status->exited && status->code == 1) << script.Describe(20000);
    EXPECT_TRUE(HasLine(out, "run: Cardd (analysis card) ended", "status 3")) << out;
    EXPECT_TRUE(HasLine(out, "run: FAILED: Cardd (analysis card) ended with status 3")) << out;
    EXPECT_TRUE(HasLine(out, "run: Cardcast (analysis card) did not stop within 5 s: killed")) << out;
    EXPECT_TRUE(HasLine(out, "run: FAILED: Cardcast (analysis card) did not stop within its grace")) << out;
    bool cardcastStopped = false;
    for (const StopRecord& record : StopTestRecords(out)) {
        if (record.who == "Cardcast (analysis card)") {
            cardcastStopped = true;
            EXPECT_EQ(record.status, 128 + SIGKILL) << out;
        } else {
            EXPECT_EQ(record.status, 0) << record.who << " did not end with its own status";
        }
    }
    EXPECT_TRUE(cardcastStopped) << out;
}

} // namespace
