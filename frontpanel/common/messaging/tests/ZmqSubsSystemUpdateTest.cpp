/*
 * Checks the three signals of cZmqSubsSystemUpdate: a message text, a package list and the request
 * to exit. The fixture turns each into a text in mExchange.events. SiSystemUpdate documents lead
 * to the first two signals and HbAppCmd to the third, which also serves as the marker of the
 * exchange.
 */
#include "ZmqSubsSystemUpdate.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

class SystemUpdateTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kSwInstallerPub));
        mSub.SetupAndRun(mqnames::kSwInstallerPub);
        ASSERT_TRUE(mSub.IsPolling());
        // A literal and not kPollMs, so that a changed poll period shows up here.
        EXPECT_EQ(mSub.PollPeriodMs(), 500);
        auto& events = mExchange.events;
        QObject::connect(&mSub, &cZmqSubsSystemUpdate::sigSUMessages, &mSub, [&](const char* text) {
            events.push_back(std::string("message:") + text);
        });
        QObject::connect(&mSub, &cZmqSubsSystemUpdate::sigNewSUPackages, &mSub,
                         [&](SystemUpdate_t* update) {
                             // Puts the count first and then each package as description=version,
                             // so two packages read "packages:2 Main=2.1 Card=1.4". The record is
                             // read inside the handler because the signal passes only a pointer.
                             std::string text = "packages:" + std::to_string(update->PackageCount);
                             for (unsigned i = 0; i < update->PackageCount; ++i)
                                 text += std::string(" ") + update->Packages[i].PackageDesc + "=" +
                                         update->Packages[i].PackageVersion;
                             events.push_back(text);
                         });
        QObject::connect(&mSub, &cZmqSubsSystemUpdate::sigSUExitApp, &mSub,
                         [&] { events.push_back("exit"); });
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    fptest::cMarkedExchange mExchange{
        mPub, {"HbAppCmd", R"({"Command":100})"}, "exit", Ms(cZmqSubsSystemUpdate::kPollMs)};
    cZmqSubsSystemUpdate mSub;
};

const char* const kPackages =
    R"({"AvailablePackages":[{"PackageDesc":"Main","PackageFileName":"main.pkg","PackageVersion":"2.1"},)"
    R"({"PackageDesc":"Card","PackageFileName":"card.pkg","PackageVersion":"1.4"}]})";

// Both updates go through the same subscriber, in this order, so a text kept from the first would
// appear as an additional message before the package list.
TEST_F(SystemUpdateTest, AMessageTextGoesOutAloneAPackageListWithoutOne)
{
    EXPECT_EQ(mExchange.Exchange({"SiSystemUpdate", R"({"Message":"Starting software upgrade"})"}),
              (std::vector<std::string>{"message:Starting software upgrade"}));
    // The earlier text does not stick to the next update.
    EXPECT_EQ(mExchange.Exchange({"SiSystemUpdate", kPackages}),
              (std::vector<std::string>{"packages:2 Main=2.1 Card=1.4"}));
}

TEST_F(SystemUpdateTest, OnlyTheUpgradeCommandLeaves)
{
    EXPECT_TRUE(mExchange.Exchange({"HbAppCmd", R"({"Command":9})"}).empty());
    EXPECT_TRUE(mExchange.Exchange({"HbAppCmd", "reboot"}).empty());
}

// An empty array is valid JSON, so this reaches the check for an object and not merely the
// parser's refusal.
TEST_F(SystemUpdateTest, UpdateThatIsNotAnObjectEmitsNothing)
{
    EXPECT_TRUE(mExchange.Exchange({"SiSystemUpdate", "[]"}).empty());
}

} // namespace
