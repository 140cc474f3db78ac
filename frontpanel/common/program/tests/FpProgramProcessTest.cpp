// The program skeleton as a process (the demo program on it): the console
// lines in their order, the process prepared before any socket, the probe's
// start and page lines, the stdin input hook, the program's own fonts
// whatever the machine's are, SIGINT and SIGTERM ending the loop with
// status 0, and a stop that hangs ended by its deadline, stray signals
// meanwhile or not.

#include "FpProbeReader.h"
#include "Screenshot.h"

#include "testsupport/Process.h"
#include "testsupport/StopInStart.h"
#include "testsupport/TestRunRoot.h"

#include "StopDeadline.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using testsupport::DeadlineLineAfter;
using testsupport::kSupervisorLimitS;
using testsupport::Millis;
using testsupport::StopHoldEntry;
using testsupport::WaitStopTakingStacks;

namespace {

constexpr Millis kStart{30000};
constexpr Millis kEffect{10000};

class FpProgramProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.Ok()) << mRoot.Error(); }
    void TearDown() override
    {
        if (mProgram.Pid() > 0 && mProgram.Running())
            mProgram.Stop(Millis(5000));
    }

    void Start(std::vector<std::string> env)
    {
        testsupport::cProcess::Options options;
        env.push_back("QT_QPA_PLATFORM=offscreen");
        options.env = env;
        options.stdinPipe = true;
        ASSERT_TRUE(mProgram.Start({FP_PROGRAM_DEMO}, options)) << mProgram.StartError();
        ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Starting event loop.", kStart)) << mProgram.Describe();
    }

    testsupport::cTestRunRoot mRoot;
    testsupport::cProcess mProgram;
    fptest::cFpProbeReader mProbe{mProgram};
};

TEST_F(FpProgramProcessTest, ConsoleLinesComeInTheirOrder)
{
    Start({});
    const std::string out = mProgram.Stdout();
    size_t at = 0;
    for (const char* line :
         {"DovEvuZira: Front panel demo starting.\n", "DovEvuZira: Initializing static classes.\n",
          "DovEvuZira: Creating main Qt window.\n", "DovEvuZira: Initializing main Qt window.\n",
          "DovEvuZira: Connecting slots by name (if any).\n", "DovEvuZira: Showing window.\n",
          "DovEvuZira: Starting event loop.\n"}) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after byte " << at << ":\n" << out;
        at = found + 1;
    }
    EXPECT_EQ(out.find("FpProbe "), std::string::npos) << "the probe is off without UNIT_FP_PROBE";
    EXPECT_EQ(out.find("ZEV_ERROR"), std::string::npos) << out;
}

// The soft descriptor limit of a running process, as the kernel reports it
// in /proc/<pid>/limits ("Max open files  <soft>  <hard>  files"); empty
// when it cannot be read.
std::string SoftOpenFilesOf(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream fields(line.substr(std::string("Max open files").size()));
            std::string soft;
            fields >> soft;
            return soft;
        }
    return {};
}

// The skeleton prepares the process before any socket (MqProcess.h): a
// program started under a low soft descriptor limit runs with the hard one,
// so a peer's connections cannot run it out of descriptors at the platform's
// low default.
TEST_F(FpProgramProcessTest, TheProgramRunsWithTheHardDescriptorLimit)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max == RLIM_INFINITY || own.rlim_max <= 256)
        GTEST_SKIP() << "no finite hard limit above 256 to raise to";
    rlimit low = own;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    Start({}); // the program inherits the low soft limit
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    EXPECT_EQ(SoftOpenFilesOf(mProgram.Pid()), std::to_string(own.rlim_max));
}

TEST_F(FpProgramProcessTest, TheProbeStartsWithTheLoopAndTheInputHookTurnsPages)
{
    Start({"UNIT_FP_PROBE=" + mRoot.Path() + "/probe", "UNIT_FP_INPUT=1"});
    const auto start = mProbe.WaitFor(fptest::Event("start"), kEffect);
    ASSERT_TRUE(start) << mProgram.Describe();
    EXPECT_EQ(start->page, 0);
    ASSERT_TRUE(mProgram.WriteStdin("no such command\npage 1\n"));
    const auto shown = mProbe.WaitFor(fptest::PageShown(1), kEffect);
    ASSERT_TRUE(shown) << mProgram.Describe();
    EXPECT_GT(shown->seq, start->seq);
    EXPECT_EQ(fptest::FpProbeTexts(*shown), (std::vector<std::string>{"blue", "Loudness Settings"}));
    const QImage grab(QString::fromStdString(shown->grab));
    ASSERT_EQ(grab.size(), QSize(320, 240)) << shown->grab;
    EXPECT_EQ(QColor(grab.pixel(200, 200)), QColor(Qt::blue));
}

// A machine whose fontconfig turns every family into `family` (the DejaVu
// folder with whatever it holds there: fonts-dejavu-extra's oblique and
// condensed faces too), as a configuration file in `folder`; its path.
std::string MachineFonts(const std::string& folder, const std::string& family)
{
    const std::string path = folder + "/fonts-" + std::to_string(std::hash<std::string>()(family)) + ".conf";
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                           "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                           "  <cachedir>" << folder << "/fontcache</cachedir>\n"
                           "  <match target=\"pattern\"><edit name=\"family\" mode=\"prepend\" binding=\"strong\">"
                           "<string>" << family << "</string></edit></match>\n</fontconfig>\n";
    return path;
}

// The program's first page as its probe pictured it at the start, run on a
// machine with that fontconfig configuration.
QImage FirstPageWith(const std::string& fontConfig, const std::string& probeFolder)
{
    testsupport::cProcess program;
    testsupport::cProcess::Options options;
    options.env = {"QT_QPA_PLATFORM=offscreen", "FONTCONFIG_FILE=" + fontConfig, "UNIT_FP_PROBE=" + probeFolder};
    if (!program.Start({FP_PROGRAM_DEMO}, options)) {
        ADD_FAILURE() << program.StartError();
        return {};
    }
    fptest::cFpProbeReader probe(program);
    const auto start = probe.WaitFor(fptest::Event("start"), kStart);
    QImage grab;
    if (start)
        grab.load(QString::fromStdString(start->grab));
    else
        ADD_FAILURE() << program.Describe();
    program.Stop(Millis(5000));
    return grab;
}

// Two machines, one whose fonts all resolve to a serif, one whose fonts all
// resolve to a fixed pitch: the program lays its pages out in the panels'
// own fonts on both, as the tests do.
TEST_F(FpProgramProcessTest, TheProgramDrawsWithItsOwnFontsWhateverTheMachineHas)
{
    const QImage serif = FirstPageWith(MachineFonts(mRoot.Path(), "DejaVu Serif"), mRoot.Path() + "/serif");
    const QImage mono = FirstPageWith(MachineFonts(mRoot.Path(), "DejaVu Sans Mono"), mRoot.Path() + "/mono");
    ASSERT_EQ(serif.size(), QSize(320, 240));
    ASSERT_EQ(mono.size(), QSize(320, 240));
    fptest::SaveScreenshot(serif, QStringLiteral("fpdemo-fonts-serif-machine"));
    fptest::SaveScreenshot(mono, QStringLiteral("fpdemo-fonts-mono-machine"));
    EXPECT_TRUE(serif == mono) << "the texts moved with the machine's fonts";
}

struct Stop
{
    const char* name;
    int signal;
};

class FpProgramStopTest : public FpProgramProcessTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(FpProgramStopTest, TheSignalEndsTheLoopWithStatusZero)
{
    Start({});
    ASSERT_TRUE(mProgram.Signal(GetParam().signal));
    const auto status = mProgram.WaitExit(kStart); // the exit includes the leak check
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
    EXPECT_NE(mProgram.Stderr().find("Bye :)"), std::string::npos) << mProgram.Describe();
    EXPECT_NE(mProgram.Stdout().find("DovEvuZira: Event loop exited.\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, FpProgramStopTest,
                         ::testing::Values(Stop{"Interrupt", SIGINT}, Stop{"Terminate", SIGTERM}),
                         [](const auto& row) { return std::string(row.param.name); });

struct Stray
{
    const char* name;
    int signal; // sent to the main thread while the window holds up the stop (0: none)
};

void PrintTo(const Stray& row, std::ostream* out)
{
    *out << row.name;
}

class FpProgramHungStopTest : public FpProgramProcessTest, public ::testing::WithParamInterface<Stray> {};

// A window that cannot go holds up the stop: the deadline still ends the
// program within the supervisor's limit, with its own status and one line
// naming the step. A stray signal the program handles (SIGPIPE's handler
// does nothing, a SIGALRM not the deadline's own is no stop) does not end
// the hang, nor the stop in order: sent to the main thread, where the
// window's hang waits, again and again until the program has ended.
TEST_P(FpProgramHungStopTest, AStopThatHangsEndsAtTheDeadlineNamingItsStep)
{
    Start({"FP_DEMO_CLOSE_STALL_MS=60000"});
    const pid_t pid = mProgram.Pid();
    const auto asked = std::chrono::steady_clock::now();
    const auto signalled = std::chrono::system_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    int strays = 0;
    if (const int stray = GetParam().signal) {
        ASSERT_TRUE(mProgram.WaitForOutput("DovEvuZira: Event loop exited.", kStart)) << mProgram.Describe();
        for (const auto until = asked + kStart; std::chrono::steady_clock::now() < until; ++strays) {
            if (mProgram.WaitExit(Millis(100)))
                break;
            (void)syscall(SYS_tgkill, pid, pid, stray);
        }
    }
    const auto status = mProgram.WaitExit(kStart);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const std::optional<double> line = DeadlineLineAfter(mProgram.Stderr(), "FpDemo", signalled);
    std::printf("stop deadline: %s: the demo's line %.2f s after SIGTERM (deadline %u s), ended %.2f s after it "
                "(%d stray signals)\n",
                GetParam().name, line.value_or(-1), kMqStopDeadlineSeconds, took, strays);
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == kMqStopOverdueStatus) << status->Describe() << "\n"
                                                                          << mProgram.Describe();
    ASSERT_TRUE(line) << "no deadline line\n" << mProgram.Describe();
    EXPECT_GT(*line, kMqStopDeadlineSeconds - 0.01) << "before the deadline\n" << mProgram.Describe();
    EXPECT_LT(*line, kSupervisorLimitS) << "beyond the supervisor's limit\n" << mProgram.Describe();
    EXPECT_NE(mProgram.Stderr().find("\"Stop not finished within 4 s of the stop signal: the window and its pages did "
                                     "not close; ending now with status 70\"\n"),
              std::string::npos)
        << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Strays, FpProgramHungStopTest,
                         ::testing::Values(Stray{"NoStray", 0}, Stray{"StraySigpipe", SIGPIPE},
                                           Stray{"StraySigalrm", SIGALRM}),
                         [](const auto& row) { return std::string(row.param.name); });

// Held after its deadline's line (as the crowd tests hold their programs),
// a stop that hangs shows where: the threads' states before the deadline
// (the main thread among them, its signals blocked or not), the stacks
// naming the window's destructor; and the program still ends with the
// deadline's status.
TEST_F(FpProgramProcessTest, AHeldStopThatHangsShowsWhereItHung)
{
    Start({"FP_DEMO_CLOSE_STALL_MS=60000", StopHoldEntry()});
    const pid_t pid = mProgram.Pid();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    std::string stacks;
    const auto status = WaitStopTakingStacks(mProgram, Millis(90000), &stacks);
    ASSERT_TRUE(status) << mProgram.Describe();
    EXPECT_TRUE(status->exited && status->code == kMqStopOverdueStatus) << status->Describe() << "\n"
                                                                          << mProgram.Describe();
    // A frame of the window's destructor: "#9 0x... in ~DemoWindow () at
    // FpProgramDemo.cpp:29" from a build's debug information, "#8 0x... in
    // (anonymous namespace)::DemoWindow::~DemoWindow() ()" from the symbols
    // alone (Release).
    EXPECT_TRUE(std::regex_search(stacks, std::regex(R"((^|\n)#[0-9]+ .*[ :]~DemoWindow ?\()"))) << stacks;
    const size_t main = stacks.find("  thread " + std::to_string(pid) + " ");
    ASSERT_NE(main, std::string::npos) << stacks;
    EXPECT_NE(stacks.find("SigBlk ", main), std::string::npos) << stacks;
    EXPECT_LT(main, stacks.find("the stacks of process")) << stacks;
}

} // namespace
