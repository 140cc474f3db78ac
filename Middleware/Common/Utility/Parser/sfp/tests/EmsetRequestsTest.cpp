// The four SFP requests: IP settings, firmware load, PTP settings and the
// SFP module switch.

#include "JsonParseEmsetInfo.h"

#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using settingstest::NonObjectTexts;
using settingstest::Stdout;

namespace {

// Taking the array by reference keeps its size, so all 16 bytes are checked. A string comparison
// would stop at the first zero and miss old characters behind it.
bool AllZero(const char (&field)[16])
{
    for (char c : field)
        if (c != 0)
            return false;
    return true;
}

TEST(EmsetRequests, IpSettingsFillTextsAndTheFixedRecord)
{
    cEmsetSfpIpSettings ip;
    ASSERT_TRUE(ip.ParseSfpIpSettings(R"({"IP":"192.168.10.20","Gateway":"192.168.10.1",
        "Netmask":"255.255.255.0","RequestTS":1700000000000,"SfpCageNo":2,"Count":9})"));
    EXPECT_STREQ(ip.GetIP(), "192.168.10.20");
    EXPECT_STREQ(ip.GetGateway(), "192.168.10.1");
    EXPECT_STREQ(ip.GetNetmask(), "255.255.255.0");
    EXPECT_EQ(ip.GetRequestTS(), 1700000000000u);
    EXPECT_EQ(ip.GetSfpCageNo(), 2);
    EXPECT_EQ(ip.GetCount(), 9);
    const IpSet_s& rec = ip.GetIpSetInfo();
    EXPECT_STREQ(rec.IpAddress, "192.168.10.20");
    EXPECT_STREQ(rec.Gateway, "192.168.10.1");
    EXPECT_STREQ(rec.Netmask, "255.255.255.0");
    // No key of the request feeds Dns or IsDHCP, so both show the zeros written by the reset.
    EXPECT_TRUE(AllZero(rec.Dns));
    EXPECT_FALSE(rec.IsDHCP);
    // Three of the four 16-byte texts come before Dns ends the row at 64, so Netmask starts at 16,
    // Gateway at 32 and IsDHCP at 64. Moving a field changes the record's layout and fails here.
    EXPECT_EQ(offsetof(IpSet_s, Netmask), 16u);
    EXPECT_EQ(offsetof(IpSet_s, Gateway), 32u);
    EXPECT_EQ(offsetof(IpSet_s, IsDHCP), 64u);
}

TEST(EmsetRequests, LongAddressIsCutInTheRecordOnly)
{
    cEmsetSfpIpSettings ip;
    // The address has 18 characters and the field 16 bytes, so 15 characters and the closing zero
    // fit. The cut drops ".45".
    ASSERT_TRUE(ip.ParseSfpIpSettings(R"({"IP":"123.123.123.123.45","Gateway":"1.2.3.4"})"));
    EXPECT_STREQ(ip.GetIP(), "123.123.123.123.45");
    EXPECT_STREQ(ip.GetIpSetInfo().IpAddress, "123.123.123.123");
    EXPECT_EQ(ip.GetIpSetInfo().IpAddress[15], '\0');
    // The next request without a gateway clears it, and counts reset.
    ASSERT_TRUE(ip.ParseSfpIpSettings(R"({"IP":"1.1.1.1"})"));
    EXPECT_STREQ(ip.GetGateway(), "");
    EXPECT_TRUE(AllZero(ip.GetIpSetInfo().Gateway));
    EXPECT_EQ(ip.GetSfpCageNo(), 0);
    EXPECT_EQ(ip.GetCount(), -1);
    EXPECT_EQ(ip.GetRequestTS(), 0u);
    // Wrong types are skipped.
    ASSERT_TRUE(ip.ParseSfpIpSettings(R"({"IP":192,"SfpCageNo":"2","Count":1.0})"));
    EXPECT_STREQ(ip.GetIP(), "");
    EXPECT_EQ(ip.GetSfpCageNo(), 0);
    EXPECT_EQ(ip.GetCount(), -1);
}

TEST(EmsetRequests, FirmwareLoadOptions)
{
    cEmsetSfpFirmwareLoadOptions fw;
    ASSERT_TRUE(fw.ParseSfpFirmwareLoadOptions(R"({"ElementId":2,"MakeDefault":true,
        "RequestTS":42,"SfpCageNo":3,"Count":1})"));
    EXPECT_EQ(fw.GetElementId(), 2);
    EXPECT_TRUE(fw.GetMakeDefault());
    EXPECT_EQ(fw.GetRequestTS(), 42u);
    EXPECT_EQ(fw.GetSfpCageNo(), 3);
    EXPECT_EQ(fw.GetCount(), 1);
    // MakeDefault is the number 1, not a JSON bool. It is skipped, and the true of the previous
    // request has already been reset to false.
    ASSERT_TRUE(fw.ParseSfpFirmwareLoadOptions(R"({"ElementId":2,"MakeDefault":1})"));
    EXPECT_FALSE(fw.GetMakeDefault());
    EXPECT_EQ(fw.GetSfpCageNo(), 0);
    EXPECT_EQ(fw.GetCount(), -1);
}

TEST(EmsetRequests, RequestTimeStampOfAnotherTypeKeepsZeroAndPrints)
{
    cEmsetSfpFirmwareLoadOptions fw;
    std::string out = Stdout([&] {
        EXPECT_TRUE(fw.ParseSfpFirmwareLoadOptions(R"({"RequestTS":"123","ElementId":1})"));
    });
    // The value "123" is a string, so none of the integer checks holds, even though its characters
    // are digits.
    EXPECT_EQ(out, "\n::IsInt 0 0 0 0\n");
    EXPECT_EQ(fw.GetRequestTS(), 0u);
    EXPECT_EQ(fw.GetElementId(), 1);
    cEmsetSfpIpSettings ip;
    // This is 2 to the power of 64 minus 1, the largest value IsUint64 accepts, so it is stored
    // and nothing is printed.
    out = Stdout([&] { EXPECT_TRUE(ip.ParseSfpIpSettings(R"({"RequestTS":18446744073709551615})")); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(ip.GetRequestTS(), UINT64_MAX);
}

TEST(EmsetRequests, PtpSettingsTextForm)
{
    cEmsetSfpPTPSettings ptp;
    ASSERT_TRUE(ptp.ParseSfpPTPSettings(R"({"PTPMode":"Unicast","DomainNumber":4,"SfpCageNo":1})"));
    EXPECT_STREQ(ptp.GetPTPMode(), "Unicast");
    EXPECT_EQ(ptp.GetDomainNumber(), 4);
    EXPECT_EQ(ptp.GetCount(), -1);
    // An empty object is a valid request. It succeeds and returns each field to its reset value.
    ASSERT_TRUE(ptp.ParseSfpPTPSettings("{}"));
    EXPECT_STREQ(ptp.GetPTPMode(), "");
    EXPECT_EQ(ptp.GetSfpCageNo(), 0);
}

TEST(EmsetRequests, ModuleSwitch)
{
    cEmsetConfParser conf;
    ASSERT_TRUE(conf.ParseSfpModuleStatus(R"({"Enable":true})"));
    EXPECT_TRUE(conf.IsSfpModuleEnabled());
    ASSERT_TRUE(conf.ParseSfpModuleStatus("{}"));
    EXPECT_FALSE(conf.IsSfpModuleEnabled());
    ASSERT_TRUE(conf.ParseSfpModuleStatus(R"({"Enable":true})"));
    // The string "true" is not a JSON bool, so the switch goes off just as it does when the key is
    // absent.
    ASSERT_TRUE(conf.ParseSfpModuleStatus(R"({"Enable":"true"})"));
    EXPECT_FALSE(conf.IsSfpModuleEnabled());
    EXPECT_FALSE(conf.ParseSfpModuleStatus("not json"));
    // The switch was already off, so this shows only that a failure does not turn it on. The next
    // test covers a switch that was on.
    EXPECT_FALSE(conf.IsSfpModuleEnabled());
}

TEST(EmsetRequests, TextsThatAreNotOneObjectLeaveThePreviousRequest)
{
    cEmsetSfpIpSettings ip;
    cEmsetSfpFirmwareLoadOptions fw;
    cEmsetSfpPTPSettings ptp;
    cEmsetConfParser conf;
    ASSERT_TRUE(ip.ParseSfpIpSettings(R"({"IP":"1.2.3.4","Count":5})"));
    ASSERT_TRUE(fw.ParseSfpFirmwareLoadOptions(R"({"ElementId":3})"));
    ASSERT_TRUE(ptp.ParseSfpPTPSettings(R"({"GMID":"a"})"));
    ASSERT_TRUE(conf.ParseSfpModuleStatus(R"({"Enable":true})"));
    auto texts = NonObjectTexts();
    // The text list holds strings, which cannot express a null pointer. This entry is a marker
    // that the loop recognises by name and turns into nullptr.
    texts.push_back({"null text", ""});
    for (const auto& t : texts) {
        const char* text = std::string(t.name) == "null text" ? nullptr : t.text.c_str();
        EXPECT_FALSE(ip.ParseSfpIpSettings(text)) << t.name;
        EXPECT_FALSE(fw.ParseSfpFirmwareLoadOptions(text)) << t.name;
        EXPECT_FALSE(ptp.ParseSfpPTPSettings(text)) << t.name;
        EXPECT_FALSE(conf.ParseSfpModuleStatus(text)) << t.name;
    }
    // One check after the loop is enough: had any of the texts reset a value, nothing later would
    // have restored it.
    EXPECT_STREQ(ip.GetIP(), "1.2.3.4");
    EXPECT_EQ(ip.GetCount(), 5);
    EXPECT_EQ(fw.GetElementId(), 3);
    EXPECT_STREQ(ptp.GetGMID(), "a");
    EXPECT_TRUE(conf.IsSfpModuleEnabled());
}

} // namespace
