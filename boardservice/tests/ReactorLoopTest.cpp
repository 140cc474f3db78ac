// Rackd's reactor calls on the simulated board: the one-second step and the
// clean-up look up the objects the start-up made and never make one. An
// object the start-up did not make, or one already deleted while the program
// ends, stays absent (a publisher made at clean-up would open sockets the
// program is closing).

#include "DispatcherFixture.h"
#include "boardservice/rackd/ReactorLoop.h"
#include "SfpManager.h"

#include <gtest/gtest.h>

namespace {

using namespace rackd;

using ReactorLoopTest = cDispatcherFixture;

TEST_F(ReactorLoopTest, EverySecondAndTheCleanUpMakeNoMissingObject)
{
    struct Case
    {
        const char* what;
        void (*remove)();
        bool (*absent)();
        void (*call)();
    } cases[] = {
        {"clean-up without the publisher", cPubHandler::DeleteInstance,
         [] { return cPubHandler::Existing() == nullptr; }, CleanReactorLoop},
        {"one second without the publisher", cPubHandler::DeleteInstance,
         [] { return cPubHandler::Existing() == nullptr; }, EverySecond},
        {"one second without the SFP manager", cSfpManager::DeleteInstance,
         [] { return cSfpManager::Existing() == nullptr; }, EverySecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(MakeDispatcher(), nullptr); // the objects a previous case removed come back
        c.remove();
        ASSERT_TRUE(c.absent());
        c.call();
        EXPECT_TRUE(c.absent()) << "made again by the reactor's call";
    }
}

} // namespace
