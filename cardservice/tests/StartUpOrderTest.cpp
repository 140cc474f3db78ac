// Cardd's start-up order (StartUpObjects.h) on the simulated card, from an
// empty singleton registry: made in order, every step makes exactly its own
// object (none comes into being as a side effect of another's constructor)
// and every object finds, while it is made, what it looks up (the order makes
// it after what it needs).

#include "CardBoard.h"

#include "cardservice/StartUpObjects.h"
#include "BackendProgram.h"
#include "testsupport/StartUpCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::IsEmpty;
using StartUpOrderTest = cCardBoard;

TEST_F(StartUpOrderTest, EveryObjectIsMadeByItsOwnStepInOrderFromNothing)
{
    EXPECT_THAT(testsupport::MakeInOrderFromNothing(cBackendProgram::FirstObjects(), cardd::StartUpOrder()),
                IsEmpty());
}

} // namespace
