// The readers of the hardware information ("AppHwInformation") and of the
// system settings service's network and software information.

#include "JsonParseHwInfo.h"
#include "JsonParseSysInfo.h"
#include "JsonParseSysNetwork.h"

#include "MenuTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds JSON texts to three readers and checks the return value, the exact lines printed and the
// record filled. The hardware and network readers run from tables, where each case starts with a
// zeroed record, so an empty expected field means that the parser left it alone. The software
// information reader has tests of its own, because it keeps values between calls and cuts its card
// list. A last test gives all three readers the same set of texts that are not objects.
struct HwCase
{
    const char* name;
    std::string json;
    int result;
    std::string out;
    const char* serial;
    const char* mac;
    int32_t bootId;
    const char* qpn;
};

// The cases go from a full entry to texts that cannot be read. Wrong types inside a found entry
// still give 0 and leave the field zero, while a missing or mistyped level above it gives -1 and a
// line. Sixteen Q's come back as fifteen, as the last byte is the terminator. BootId 4294967297 is
// 2^32 + 1: it must stay 0 and not become the 1 that cutting to 32 bits would give.
const HwCase kHwCases[] = {
    {"MainBoardEntry",
     R"({"HwInformation":{"0":{"SerialNumber":"100001","ManagementMac":"02:00:00:10:00:01","BootId":2,)"
     R"("PcbInfo":{"OptionCard":{"QPN":"604283"}}}}})",
     0, "", "100001", "02:00:00:10:00:01", 2, "604283"},
    {"TextsFillingTheFieldAreCutAndTerminated",
     R"({"HwInformation":{"0":{"SerialNumber":")" + std::string(40, 'S') + R"(","PcbInfo":{"OptionCard":{"QPN":")" +
         std::string(16, 'Q') + R"("}}}}})",
     0, "", "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", "", 0, "QQQQQQQQQQQQQQQ"},
    {"WrongTypesLeaveFieldsZero",
     R"({"HwInformation":{"0":{"SerialNumber":5,"ManagementMac":null,"BootId":"3","PcbInfo":{"OptionCard":"x"}}}})", 0,
     "", "", "", 0, ""},
    {"BootIdBeyondInt32", R"({"HwInformation":{"0":{"BootId":4294967297}}})", 0, "", "", "", 0, ""},
    {"NoMainBoard", R"({"HwInformation":{"1":{"SerialNumber":"9"}}})", -1, "No Main board Info.\n", "", "", 0, ""},
    {"MainBoardNotAnObject", R"({"HwInformation":{"0":7}})", -1, "No Main board Info.\n", "", "", 0, ""},
    {"NoHwInformation", R"({"Other":{}})", -1, "No Hardware Info.\n", "", "", 0, ""},
    {"HwInformationNotAnObject", R"({"HwInformation":[]})", -1, "No Hardware Info.\n", "", "", 0, ""},
    {"NotJson", "{", -1, "ZUZ ERROR : Hardware Information  does not contain Anything.\n", "", "", 0, ""},
};

class HwInfo : public testing::TestWithParam<HwCase> {};

TEST_P(HwInfo, FillsTheMainBoardEntry)
{
    const HwCase& c = GetParam();
    HardwareInfo_s record{};
    cJsonParseHwInfo parser;
    int result = 0;
    // The output is captured around the parse alone, so the comparison below covers just the
    // parser's lines.
    const std::string out = testsupport::StdoutOf([&] { result = parser.Parse(c.json.c_str(), &record); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.out);
    // EXPECT_STREQ reads up to the terminator, so the cut texts are checked for their ending as
    // well as their content.
    EXPECT_STREQ(record.SerialNumber, c.serial);
    EXPECT_STREQ(record.ManagementMac, c.mac);
    EXPECT_EQ(record.BootId, c.bootId);
    EXPECT_STREQ(record.Qpn, c.qpn);
}

INSTANTIATE_TEST_SUITE_P(Table, HwInfo, testing::ValuesIn(kHwCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One row for the network reader; the last two numbers are compared with the record's Dhcp and
// OriginFromFp.
struct NetCase
{
    const char* name;
    std::string json;
    int result;
    std::string out;
    const char* iface;
    const char* mac;
    const char* ip;
    const char* netmask;
    const char* gateway;
    const char* dns;
    uint8_t dhcp;
    uint8_t origin;
};

// An empty text and a missing one differ. Empty addresses are replaced by zeros, and an empty
// Iface stays empty; each prints a line, except Dns, which gets its zeros silently, so six empty
// texts give five lines. Missing, null or mistyped members leave the field empty without a line.
// Flags count as set for JSON true alone, not for 1. Cut texts keep 16 characters for Iface, up to
// "p", and 15 for IpAddress.
const NetCase kNetCases[] = {
    {"AllKeys",
     R"({"Iface":"eth0","Mac":"02:00:00:10:00:01","IpAddress":"10.0.0.5","Netmask":"255.255.255.0",)"
     R"("Gateway":"10.0.0.1","Dns":"10.0.0.2","Dhcp":true,"OriginFromFp":true})",
     0, "", "eth0", "02:00:00:10:00:01", "10.0.0.5", "255.255.255.0", "10.0.0.1", "10.0.0.2", 1, 1},
    {"EmptyNetmaskIsZerosWithALine", R"({"Netmask":""})", 0, "ZUZ ERROR : No NetMask Found. \n", "", "", "",
     "0.0.0.0", "", "", 0, 0},
    {"EveryEmptyText", R"({"Iface":"","Mac":"","IpAddress":"","Netmask":"","Gateway":"","Dns":""})", 0,
     "ZUZ ERROR : No Interface Found. \nZUZ ERROR : No MacAddress Found. \nZUZ ERROR : No Ip Address Found. \n"
     "ZUZ ERROR : No NetMask Found. \nZUZ ERROR : No Gateway Found. \n",
     "", "00:00:00:00:00:00", "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0", 0, 0},
    {"MissingAndNullLeaveEmptyWithoutLines", R"({"Netmask":null,"Dhcp":null})", 0, "", "", "", "", "", "", "",
     0, 0},
    {"DhcpNumberOneIsNotTrue", R"({"Dhcp":1,"OriginFromFp":1})", 0, "", "", "", "", "", "", "", 0, 0},
    {"NumbersWhereTextsBelongAreRejected", R"({"IpAddress":10,"Iface":["eth0"]})", 0, "", "", "", "", "", "",
     "", 0, 0},
    {"LongTextsAreCutAndTerminated",
     R"({"Iface":"abcdefghijklmnopqrstuvwxyz","IpAddress":"123.123.123.1234567"})", 0, "",
     "abcdefghijklmnop", "", "123.123.123.123", "", "", "", 0, 0},
    {"NotJson", "[", -1, "ZUZ ERROR : Network Settings json string did not contain a valid Json Object.\n", "",
     "", "", "", "", "", 0, 0},
};

class SysNetwork : public testing::TestWithParam<NetCase> {};

TEST_P(SysNetwork, ReadsTextsWithTheirFallbacks)
{
    const NetCase& c = GetParam();
    IpStatusString_s record{};
    cJsonParseSysNetwork parser;
    int result = 0;
    const std::string out = testsupport::StdoutOf([&] { result = parser.Parse(c.json.c_str(), &record); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_STREQ(record.Iface, c.iface);
    EXPECT_STREQ(record.Mac, c.mac);
    EXPECT_STREQ(record.IpAddress, c.ip);
    EXPECT_STREQ(record.Netmask, c.netmask);
    EXPECT_STREQ(record.Gateway, c.gateway);
    EXPECT_STREQ(record.Dns, c.dns);
    EXPECT_EQ(record.Dhcp, c.dhcp);
    EXPECT_EQ(record.OriginFromFp, c.origin);
}

INSTANTIATE_TEST_SUITE_P(Table, SysNetwork, testing::ValuesIn(kNetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives each text its own prefix and the card's index, so a swapped field, block or card is
// visible: card 3 has Qpn "Q3" in QpnInfo and "H3" in HwInfo. ValidState is true for odd indexes,
// which shows that it is read per card.
std::string Card(int i)
{
    const std::string n = std::to_string(i);
    return R"({"QpnInfo":{"CardType":"Type)" + n + R"(","Qpn":"Q)" + n + R"(","AssyRev":"A)" + n +
           R"(","ArtRev":"R)" + n + R"("},"HwInfo":{"Qpn":"H)" + n + R"(","AssyRev":"HA)" + n +
           R"(","ArtRev":"HR)" + n + R"("},"PcieSlavePresent":true,"ValidState":)" + (i % 2 ? "true" : "false") +
           R"(,"Version":"V)" + n + R"("})";
}

// Seven cards go in and the first five must come out, in order. Reading on past the limit would
// write beyond the record's arrays.
TEST(SysInfo, ReadsCardsInOrderAndCutsTheListAtFive)
{
    std::string cards = "[";
    for (int i = 0; i < 7; ++i)
        cards += (i ? "," : "") + Card(i);
    cards += "]";
    cJsonParseSysInfo parser;
    SystemInfo_s record{};
    ASSERT_EQ(parser.Parse((R"({"SystemVersion":"3.2.1","ValidState":true,"Cards":)" + cards + "}").c_str(), &record), 0);
    EXPECT_STREQ(record.SystemVersion, "3.2.1");
    EXPECT_EQ(record.ValidState, 1);
    // Must hold before the loop below reads the cards, hence ASSERT.
    ASSERT_EQ(record.CardCount, kSystemInfoMaxCards);
    for (int i = 0; i < kSystemInfoMaxCards; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(std::string(record.Cards[i].CardType), "Type" + n);
        EXPECT_EQ(std::string(record.Cards[i].Qpn), "Q" + n);
        EXPECT_EQ(std::string(record.Cards[i].AssyRev), "A" + n);
        EXPECT_EQ(std::string(record.Cards[i].ArtRev), "R" + n);
        EXPECT_EQ(record.Cards[i].ValidState, i % 2);
        EXPECT_EQ(std::string(record.Cards[i].Version), "V" + n);
        EXPECT_EQ(record.Cards[i].PcieSlavePresent, 1);
        // HwInfo goes into a parallel array: CardHwInfo[i] belongs to Cards[i].
        EXPECT_EQ(std::string(record.CardHwInfo[i].Qpn), "H" + n);
        EXPECT_EQ(std::string(record.CardHwInfo[i].AssyRev), "HA" + n);
        EXPECT_EQ(std::string(record.CardHwInfo[i].ArtRev), "HR" + n);
    }
}

// Uses one parser for two texts. The second text has neither version nor validity.
TEST(SysInfo, KeepsVersionAndValidityAndTerminatesFullTexts)
{
    cJsonParseSysInfo parser;
    SystemInfo_s record{};
    ASSERT_EQ(parser.Parse(R"({"SystemVersion":"1.0","ValidState":true})", &record), 0);
    // Emptying the record shows that the values found afterwards come from the parser, which
    // remembers them, and not from what the first call left in the record.
    record = SystemInfo_s{};
    // The numeric Qpn leaves its field empty. The 5 is not an object, yet it still takes a place
    // in the list, so the count is 2 and the second card stays blank.
    ASSERT_EQ(parser.Parse(R"({"Cards":[{"Version":"123456789012345","QpnInfo":{"Qpn":1}},5]})", &record), 0);
    EXPECT_STREQ(record.SystemVersion, "1.0");
    EXPECT_EQ(record.ValidState, 1);
    EXPECT_EQ(record.CardCount, 2);
    EXPECT_STREQ(record.Cards[0].Version, "12345678901"); // 12-byte field, terminated
    EXPECT_STREQ(record.Cards[0].Qpn, "");
    EXPECT_STREQ(record.Cards[1].CardType, "");
}

// "[]" is valid JSON of the wrong kind, and gets the error return and line instead of an empty
// success.
TEST(SysInfo, TextThatIsNotAnObjectFillsNothing)
{
    cJsonParseSysInfo parser;
    SystemInfo_s record{};
    int result = 0;
    const std::string out = testsupport::StdoutOf([&] { result = parser.Parse("[]", &record); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "ZUZ ERROR : Software Information does not contain Anything.\n");
    EXPECT_EQ(record.CardCount, 0);
}

// Each text meets a fresh parser and a fresh record, so nothing remembered from an earlier text
// can influence the result. The capture merely keeps the parsers' lines out of the test output;
// its text is not checked.
TEST(SystemReaders, HostileTextsAreRefused)
{
    for (const menutest::BadText& bad : menutest::NonObjectTexts()) {
        HardwareInfo_s hw{};
        IpStatusString_s net{};
        SystemInfo_s sys{};
        testsupport::StdoutOf([&] {
            EXPECT_EQ(cJsonParseHwInfo().Parse(bad.text.c_str(), &hw), -1) << bad.name;
            EXPECT_EQ(cJsonParseSysNetwork().Parse(bad.text.c_str(), &net), -1) << bad.name;
            EXPECT_EQ(cJsonParseSysInfo().Parse(bad.text.c_str(), &sys), -1) << bad.name;
        });
    }
}

} // namespace
