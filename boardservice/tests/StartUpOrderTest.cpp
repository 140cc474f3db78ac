// Rackd's start-up order (rackd/StartUpObjects.h) on the simulated main
// board, from an empty singleton registry: made in order, every step makes
// exactly its own object (none comes into being as a side effect of
// another's constructor) and every object finds, while it is made, what it
// looks up (the order makes it after what it needs).

#include "ServiceFixture.h"
#include "boardservice/rackd/StartUpObjects.h"
#include "BackendProgram.h"
#include "Singleton.h"
#include "testsupport/StartUpCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::IsEmpty;

using StartUpOrderTest = cServiceFixture;

TEST_F(StartUpOrderTest, EveryObjectIsMadeByItsOwnStepInOrderFromNothing)
{
    EXPECT_THAT(testsupport::MakeInOrderFromNothing(cBackendProgram::FirstObjects(), rackd::StartUpOrder()),
                IsEmpty());
}

} // namespace
