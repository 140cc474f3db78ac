// cRunnableWait on real processes: busy processes sharing one core.
#include "testsupport/Process.h"
#include "testsupport/RunnableWait.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

// Named: the bundle compiles its sources together.
namespace runnablewait {

using namespace testsupport;

// Three busy processes on one core: each runs a third of the time and waits
// for the core two thirds (other work on that core only adds to it).
TEST(RunnableWait, ThreeBusyProcessesOnOneCoreEachWaitTwoThirdsOfTheTime)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int core = 0;
    while (!CPU_ISSET(core, &allowed))
        ++core;
    std::vector<std::unique_ptr<cProcess>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(std::make_unique<cProcess>());
        ASSERT_TRUE(busy.back()->Start({"taskset", "-c", std::to_string(core), "sh", "-c", "while :; do :; done"}))
            << busy.back()->StartError();
    }
    // taskset has become the shell once the shell's name shows.
    for (auto& p : busy) {
        const std::string comm = "/proc/" + std::to_string(p->Pid()) + "/comm";
        ASSERT_TRUE(WaitUntil(
            [&] {
                std::ifstream in(comm);
                std::string name;
                return std::getline(in, name) && name == "sh";
            },
            Millis(20000)))
            << p->Describe();
    }
    const cRunnableWait wait(busy.front()->Pid());
    std::this_thread::sleep_for(Millis(1500));
    const double share = wait.Share();
    EXPECT_GE(share, 0.55) << "waited " << share << " of the time";
    EXPECT_LE(share, 1.0);
    const Millis stretched = cRunnableWait::Stretched(Millis(1000), share);
    EXPECT_GE(stretched.count(), 2000) << share;
    EXPECT_LE(stretched.count(), 4000) << "counts at most " << cRunnableWait::kMostShare;
}

TEST(RunnableWait, NoProgramNoShare)
{
    const cRunnableWait gone(0);
    EXPECT_EQ(gone.Share(), 0.0);
    EXPECT_EQ(cRunnableWait::Stretched(Millis(4000), gone.Share()), Millis(4000));
}

} // namespace runnablewait
