// The main board's programs on a damaged simulated board image: a daemon
// (Rackd) and a tool (Regpoke), each a process of its own. The board, not
// the program, is at fault, so each ends as the simboard tool does on the
// same image: the reason on standard error, naming the file and the fault,
// and a failure status (70, the platform's), never a signal and a core
// dump.

#include "BoardImage.h"
#include "SimImageLayout.h"
#include "SimProfile.h"

#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using testsupport::cProcess;
using testsupport::Millis;

namespace {

// Ample for the 5 s the platform waits on a lock before it gives up.
constexpr Millis kEnd(30000);

struct Damage
{
    const char* name;
    std::function<void(SimImage_t&)> apply;
    const char* fault; // as the reason names it
};

const Damage kDamages[] = {
    // The lock word names a thread that never existed: nobody will ever
    // release it.
    {"a lock nobody releases",
     [](SimImage_t& i) {
         i.header.mutex.__data.__lock = 0x3FFFFFF0;
         i.header.mutex.__data.__owner = 0x3FFFFFF0;
     },
     "lock not taken within 5 s"},
    {"a device of an unknown model", [](SimImage_t& i) { std::strcpy(i.slots[0].model, "nothing"); },
     "slot 0: unknown model nothing"},
};

struct Program
{
    const char* name;
    std::vector<std::string> argv;
};

const Program kPrograms[] = {
    {"the hardware manager daemon", {RACKD_EXE}},
    {"the register tool", {REGPOKE_EXE}},
};

class DamagedBoardProcessTest : public testsupport::cRunRootTest
{
protected:
    void CreateDamaged(const Damage& damage)
    {
        cSimProfile profile;
        ASSERT_TRUE(cSimProfile::Default("main", &profile));
        std::string error;
        auto image = cBoardImage::Create(mPath, profile, true, &error);
        ASSERT_NE(image, nullptr) << error;
        damage.apply(image->Raw());
    }

    const std::string mPath = cBoardImage::DefaultPath("main");
};

TEST_F(DamagedBoardProcessTest, EveryProgramEndsWithTheReasonAndAStatusNotASignal)
{
    for (const Damage& damage : kDamages) {
        ASSERT_NO_FATAL_FAILURE(CreateDamaged(damage));
        for (const Program& program : kPrograms) {
            SCOPED_TRACE(std::string(program.name) + " on " + damage.name);
            cProcess p;
            cProcess::Options options;
            options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD"};
            options.stdinPipe = true; // the tool waits at its menu once the board is open
            ASSERT_TRUE(p.Start(program.argv, options)) << p.StartError();
            const auto status = p.WaitExit(kEnd);
            ASSERT_TRUE(status) << p.Describe();
            EXPECT_TRUE(status->exited) << status->Describe() << "\n" << p.Describe();
            EXPECT_EQ(status->code, 70) << p.Describe();
            EXPECT_NE(p.Stderr().find("platform: simulated board unavailable: damaged board image " + mPath + ": " +
                                      damage.fault),
                      std::string::npos)
                << p.Describe();
        }
    }
}

} // namespace
