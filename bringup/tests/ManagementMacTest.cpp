// The management MAC step: which addresses are applied, and the command that
// applies them, as the board's command runner records it.

#include "ManagementMac.h"
#include "testsupport/BoardProfile.h"
#include "testsupport/SimBoardTest.h"


#include <gtest/gtest.h>

namespace {

// The unicast column is compared only for well-formed text; in the other rows its false has no
// effect.
struct MacCase {
    const char* text;
    bool wellFormed;
    bool unicast;
};

// The lowest bit of the first octet marks a group address: 0x01, 0x33 and 0xff have it set, while
// 0x02 and 0xAC do not. The all-zero address has it clear too, so it needs a check of its own to
// be refused.
const MacCase kMacCases[] = {
    {"02:00:00:10:00:01", true, true},
    {"00:11:22:33:44:55", true, true},
    {"AC:DE:48:00:00:80", true, true},
    {"00:00:00:00:00:00", true, false}, // no address
    {"01:00:5e:00:00:01", true, false}, // IPv4 multicast group
    {"33:33:00:00:00:01", true, false}, // IPv6 multicast group
    {"ff:ff:ff:ff:ff:ff", true, false}, // broadcast
    {"02:00:00:10:00", false, false},
    {"02:00:00:10:00:011", false, false},
    {"02-00-00-10-00-01", false, false},
    {"02:00:00:10:00:0g", false, false},
    {"02:00:00:10:00:1", false, false},
    {"", false, false},
};

TEST(ManagementMacFormTest, OnlyWellFormedUnicastAddressesQualify)
{
    for (const MacCase& c : kMacCases) {
        uint8_t mac[6] = {};
        EXPECT_EQ(cManagementMac::Parse(c.text, mac), c.wellFormed) << c.text;
        if (c.wellFormed) {
            EXPECT_EQ(cManagementMac::IsUnicast(mac), c.unicast) << c.text;
        }
    }
    // Octets are stored in the order of the text, and upper-case digits are accepted: "AC" becomes
    // 0xAC in mac[0], "80" becomes 0x80 in mac[5].
    uint8_t mac[6];
    ASSERT_TRUE(cManagementMac::Parse("AC:DE:48:00:00:80", mac));
    EXPECT_EQ(mac[0], 0xAC);
    EXPECT_EQ(mac[5], 0x80);
}

class ManagementMacTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        cSimBoardTest::SetUp();
        UseBoard(testsupport::MainProfile(""));
    }

    // No interface of this name: its present address cannot be read.
    static constexpr const char* kInterface = "bp-none0";
};

// The present address of this interface cannot be read, and Apply must still run the command,
// exactly once.
TEST_F(ManagementMacTest, RunsIpWithAnArgumentVector)
{
    EXPECT_EQ(cManagementMac::Apply("02:00:00:10:00:02", kInterface), cManagementMac::Outcome::Applied);
    const auto commands = mBoard.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_STREQ(commands[0].text, "ip link set bp-none0 address 02:00:00:10:00:02");
    EXPECT_EQ(commands[0].status, 0);
}

TEST_F(ManagementMacTest, AFailingCommandIsAFailure)
{
    // The fault strikes one command and makes it end with status 2. The command is still recorded,
    // so the log shows the status beside the outcome.
    EXPECT_TRUE(mBoard.Fault("cmd:ip", -1, -1, SimFault_Any, 1, 2));
    EXPECT_EQ(cManagementMac::Apply("02:00:00:10:00:02", kInterface), cManagementMac::Outcome::CommandFailed);
    const auto commands = mBoard.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].status, 2);
}

// The last text begins with a complete, valid address. It is refused as a whole because of what
// follows, not shortened to its first 17 characters. The empty command list shows that the refusal
// comes before anything is run.
TEST_F(ManagementMacTest, RefusedAddressesRunNothing)
{
    for (const char* text : {"00:00:00:00:00:00", "01:00:5e:00:00:01", "ff:ff:ff:ff:ff:ff", "02:00:00:10:00",
                             "02:00:00:10:00:01; reboot"}) {
        EXPECT_EQ(cManagementMac::Apply(text, kInterface), cManagementMac::Outcome::Refused) << text;
    }
    EXPECT_TRUE(mBoard.Commands().empty());
}

} // namespace
