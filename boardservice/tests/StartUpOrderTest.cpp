// Rackd's start-up order (rackd/StartUpObjects.h) on the simulated main
// board, from an empty singleton registry: made in order, every step makes
// exactly its own object (none comes into being as a side effect of
// another's constructor) and every object finds, while it is made, what it
// looks up (the order makes it after what it needs). The objects the
// program's code reaches by a creating look-up - the DACs, the HDR register,
// the option card's chips - stand in the order, so none is made on first use
// in the middle of a request, and the option card's set-up, on each card,
// finds every chip it uses made.

#include "ServiceFixture.h"
#include "boardservice/rackd/StartUpObjects.h"
#include "BackendProgram.h"
#include "DacInterface.h"
#include "FpgaHdr.h"
#include "OptAnalogAdc.h"
#include "OptAnalogDac.h"
#include "OptSfp.h"
#include "OptionCard.h"
#include "Singleton.h"
#include "testsupport/StartUpCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

using StartUpOrderTest = cServiceFixture;

TEST_F(StartUpOrderTest, EveryObjectIsMadeByItsOwnStepInOrderFromNothing)
{
    EXPECT_THAT(testsupport::MakeInOrderFromNothing(cBackendProgram::FirstObjects(), rackd::StartUpOrder()),
                IsEmpty());
}

class StartUpOrderOnCardTest : public cServiceFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(StartUpOrderOnCardTest, EveryObjectIsMadeInOrderAndTheCardSetUpMakesNothing)
{
    UseBoard(Board("", GetParam()));
    EXPECT_THAT(testsupport::MakeInOrderFromNothing(cBackendProgram::FirstObjects(), rackd::StartUpOrder()),
                IsEmpty());
    (void)MakeInOrder(cBackendProgram::FirstObjects());
    (void)MakeInOrder(rackd::StartUpOrder());
    const size_t made = SingletonRegistry::LiveObjects().size();
    cOptionCard* card = cOptionCard::Existing();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetCardType(), GetParam());
    (void)card->InitAnalogCard(); // each does nothing on another card
    (void)card->InitSfpCard();
    const std::vector<std::string> live = SingletonRegistry::LiveObjects();
    ASSERT_GE(live.size(), made);
    EXPECT_THAT(std::vector<std::string>(live.begin() + static_cast<std::ptrdiff_t>(made), live.end()), IsEmpty())
        << "made by the card's set-up";
}

INSTANTIATE_TEST_SUITE_P(Cards, StartUpOrderOnCardTest,
                         ::testing::Values(cOptionCard::kAnalogCard, cOptionCard::kSfpCard, cOptionCard::kAoipCard));

TEST_F(StartUpOrderTest, TheObjectsTheCodeReachesByACreatingLookUpAreInTheOrder)
{
    std::vector<std::string> order;
    for (const StartUpStep& step : rackd::StartUpOrder())
        order.push_back(SingletonRegistry::NameOf(*step.type));
    for (const std::type_info* type : {&typeid(cDacInterface), &typeid(cFpgaHdr), &typeid(cOptSfp),
                                       &typeid(cOptAnalogAdc), &typeid(cOptAnalogDac)})
        EXPECT_THAT(order, Contains(SingletonRegistry::NameOf(*type)));
}

} // namespace
