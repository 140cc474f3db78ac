/*
 * Checks the network helpers by calling them with fixed texts and bytes and comparing the results,
 * the buffers they fill and the exact lines they print. The validators return true for a good
 * value, while the interface lookups return true for a failure, so the two groups are asserted the
 * opposite way round. Printed text is taken through StdoutOf, whose lambda also carries the return
 * value out by reference. The lookups ask the running system, using the loopback interface for
 * success and names that match no interface for failure.
 */
#include "NetworkUtils.h"

#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>
#include <net/if.h>

#include <cstring>
#include <string>

using testsupport::StdoutOf;

namespace {

struct TextCase
{
    const char* text;
    bool valid;
};

TEST(NetworkUtils, IpAddrIsValidNeedsThreeDotsAndAnIpv4Text)
{
    const TextCase cases[] = {
        {"10.0.0.1", true},     {"169.254.2.2", true}, {"0.0.0.0", true},
        {"255.255.255.255", true}, {"10.0.1", false},  {"10.0.0.1.", false},
        {"256.1.1.1", false},   {"1.2.3.4a", false},  {"a.b.c.d", false},
        {"", false},            {nullptr, false},     {"010.0.0.1", false},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(IpAddrIsValid(c.text), c.valid) << (c.text ? c.text : "(null)");
}

TEST(NetworkUtils, NetmaskIsValidNeedsContiguousOnesFromTheTop)
{
    const TextCase cases[] = {
        {"255.255.254.0", true},   {"0.0.0.0", true},        {"255.255.255.255", true},
        {"255.255.255.0", true},   {"128.0.0.0", true},      {"255.255.255.1", false},
        {"255.0.255.0", false},    {"0.255.255.255", false}, {"255.255.255", false},
        {nullptr, false},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(NetmaskIsValid(c.text), c.valid) << (c.text ? c.text : "(null)");
}

TEST(NetworkUtils, GetUint32FromIpStringIsNetworkOrder)
{
    // Copying the word out byte by byte tests its layout in memory, so the expectations hold
    // whatever the byte order of the machine.
    const uint32_t word = GetUint32FromIpString("192.168.1.2");
    uint8_t bytes[4];
    memcpy(bytes, &word, 4);
    EXPECT_EQ(bytes[0], 192);
    EXPECT_EQ(bytes[1], 168);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 2);
    EXPECT_EQ(GetUint32FromIpString("not an address"), 0u);
    EXPECT_EQ(GetUint32FromIpString(nullptr), 0u);
}

struct PairCase
{
    const char* address;
    const char* mask;
    bool valid;
    // The whole output expected when the last argument is true; a malformed address is refused
    // with no line at all.
    const char* printed;
};

TEST(NetworkUtils, IpAddrAndMaskAreValidExplainsEachRule)
{
    const PairCase cases[] = {
        {"192.168.1.10", "255.255.255.0", true, ""},
        {"192.168.1.0", "255.255.255.0", false,
         "NET ERROR : The Host ID cannot be zero.\n - IP Address 192.168.1.0 and complement of IP "
         "Mask 255.255.255.0.\n"},
        {"192.168.1.255", "255.255.255.0", false,
         "NET ERROR : The Host ID cannot be all ones. \n - IP Address 192.168.1.255 and IP Mask "
         "255.255.255.0 results in 0xff000000.\n"},
        {"192.168.1.10", "0.0.0.0", false,
         "NET ERROR : The network prefix cannot be zero. (IP Address 192.168.1.10 and IP Mask "
         "0.0.0.0.)\n"},
        {"0.0.0.10", "255.255.255.0", false,
         "NET ERROR : The network prefix cannot be zero. (IP Address 0.0.0.10 and IP Mask "
         "255.255.255.0.)\n"},
        {"255.255.255.10", "255.255.255.0", false,
         "NET ERROR : The network prefix cannot be all ones.\n - IP Address 255.255.255.10 and IP "
         "Mask 255.255.255.0 results in 0x00ffffff.\n"},
        {"192.168.1.10", "255.0.255.0", false,
         "NET ERROR : The IP Mask (255.0.255.0) is invalid.\n"},
        {"192.168.1", "255.255.255.0", false, ""},
    };
    for (const PairCase& c : cases) {
        bool result = true;
        EXPECT_EQ(StdoutOf([&] { result = IpAddrAndMaskAreValid(c.address, c.mask, true); }),
                  c.printed);
        EXPECT_EQ(result, c.valid) << c.address << " / " << c.mask;
        // With the last argument false the same rows must print nothing, refused ones included.
        EXPECT_EQ(StdoutOf([&] { IpAddrAndMaskAreValid(c.address, c.mask, false); }), "");
    }
}

TEST(NetworkUtils, GatewayIsValidNeedsSameNetworkAndOtherHost)
{
    struct Case
    {
        const char* gateway;
        bool valid;
        const char* printed;
    } cases[] = {
        {"192.168.1.1", true, ""},
        {"192.168.2.1", false,
         "NET ERROR : Network prefix does not match IP. (IP Address 192.168.1.10, Gateway "
         "192.168.2.1.)\n"},
        {"192.168.1.10", false,
         "NET ERROR : Ip and Gateway cannot have same host ID. (IP Address 192.168.1.10, Gateway "
         "192.168.1.10.)\n"},
        {"192.168.1", false, "NET ERROR : The gateway address 192.168.1 is invalid.\n"},
    };
    for (const Case& c : cases) {
        bool result = true;
        EXPECT_EQ(StdoutOf([&] {
                      result = GatewayIsValid("192.168.1.10", "255.255.255.0", c.gateway, true);
                  }),
                  c.printed);
        EXPECT_EQ(result, c.valid) << c.gateway;
        EXPECT_EQ(StdoutOf([&] { GatewayIsValid("192.168.1.10", "255.255.255.0", c.gateway, false); }),
                  "");
    }
}

TEST(NetworkUtils, MaskFromPrefixLength)
{
    // Nine bits fill the first byte and the top bit of the second, giving 255.128.0.0. Counts
    // above 32 give the same mask as 0.
    struct Case
    {
        uint8_t bits;
        const char* mask;
    } cases[] = {{0, "0.0.0.0"},       {33, "0.0.0.0"},         {255, "0.0.0.0"},
                 {1, "128.0.0.0"},     {8, "255.0.0.0"},        {9, "255.128.0.0"},
                 {24, "255.255.255.0"}, {31, "255.255.255.254"}, {32, "255.255.255.255"}};
    for (const Case& c : cases) {
        // Sixteen bytes hold the longest text, 15 characters and the terminator; the fill keeps an
        // unwritten buffer from matching.
        char text[16];
        memset(text, 'z', sizeof(text));
        GetMaskFromNumBits(text, c.bits);
        EXPECT_STREQ(text, c.mask) << int(c.bits);
    }
}

TEST(NetworkUtils, AddressAndMacTexts)
{
    char ip[16];
    const uint8_t bytes[4] = {169, 254, 2, 3};
    CreateIpStringFromBytes(ip, bytes);
    EXPECT_STREQ(ip, "169.254.2.3");
    const uint8_t max[4] = {255, 255, 255, 255};
    CreateIpStringFromBytes(ip, max);
    EXPECT_STREQ(ip, "255.255.255.255");

    // Six pairs of digits, five colons and the terminator make 18 bytes. Digits come out in lower
    // case and small bytes keep their leading zero.
    char mac[18];
    const uint8_t raw[6] = {0x00, 0x1b, 0xAC, 0x0f, 0xff, 0x10};
    GetMacStringFromBytes(mac, raw);
    EXPECT_STREQ(mac, "00:1b:ac:0f:ff:10");
}

TEST(NetworkUtils, TcpEndpointTextAndItsCut)
{
    char endpoint[32];
    EXPECT_EQ(StdoutOf([&] { CreateTcpSocketStringFromIpAndPort(endpoint, "169.254.2.2", "10000"); }),
              "");
    EXPECT_STREQ(endpoint, "tcp://169.254.2.2:10000");

    // The full text is 6 + 30 + 1 + 4 = 41 characters; the buffer keeps the first 31 and a
    // terminator, which loses the port, and the printed line reports 41 against 32.
    const std::string address(30, '1');
    const std::string printed =
        StdoutOf([&] { CreateTcpSocketStringFromIpAndPort(endpoint, address.c_str(), "2000"); });
    const std::string full = "tcp://" + address + ":2000";
    EXPECT_EQ(std::string(endpoint), full.substr(0, 31));
    EXPECT_EQ(printed, "ERROR:  CreateTcpSocket IP <" + address + ">, port <2000>, Result: " +
                           std::to_string(full.size()) + " Max Length: 32\n" +
                           "        Resultant string: <" + full.substr(0, 31) + ">\n\n");
}

TEST(NetworkUtils, LoopbackInterfaceLookups)
{
    char address[16];
    bool failed = true;
    EXPECT_EQ(StdoutOf([&] { failed = GetInterfaceAddressFromIoctl("lo", address); }), "");
    // Skipping leaves the test at once, so the MAC checks below do not run either.
    if (failed)
        GTEST_SKIP() << "the loopback interface has no IPv4 address here";
    EXPECT_STREQ(address, "127.0.0.1");

    char endpoint[32];
    EXPECT_FALSE(GetProcessMonitorSocketStringFromIoctl("lo", endpoint));
    EXPECT_STREQ(endpoint, "tcp://127.0.0.1:9989");

    // Non-zero to begin with, so the zeros expected below must have been written by the call.
    uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(GetMacBytesFromIoctl(mac, "lo"));
    EXPECT_EQ(memcmp(mac, "\0\0\0\0\0\0", 6), 0); // loopback has an all-zero address
    char macText[18];
    EXPECT_FALSE(GetMacStringFromIoctl(macText, "lo"));
    EXPECT_STREQ(macText, "00:00:00:00:00:00");
}

TEST(NetworkUtils, MissingInterfaceFailsWithItsLine)
{
    // The second name exceeds the 15 characters Linux allows for an interface name, and must fail
    // like an absent one rather than be cut down to a match.
    const char* names[] = {"nosuchif0", "lo-but-much-longer-than-fifteen"};
    for (const char* name : names) {
        char address[16];
        memset(address, 'z', sizeof(address));
        bool failed = false;
        EXPECT_EQ(StdoutOf([&] { failed = GetInterfaceAddressFromIoctl(name, address); }),
                  "NET ERROR :  - getting link local IP address.\n");
        EXPECT_TRUE(failed);
        EXPECT_STREQ(address, "0.0.0.0");

        uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(StdoutOf([&] { failed = GetMacBytesFromIoctl(mac, name); }),
                  "NET ERROR : Unable to get mac address from ioctl.\n");
        EXPECT_TRUE(failed);
        EXPECT_EQ(memcmp(mac, "\0\0\0\0\0\0", 6), 0);

        char macText[18];
        memset(macText, 'z', sizeof(macText));
        StdoutOf([&] { failed = GetMacStringFromIoctl(macText, name); });
        EXPECT_TRUE(failed);
        EXPECT_EQ(memcmp(macText, std::string(18, '\0').data(), 18), 0);

        // The endpoint differs from the other outputs: on failure it keeps its old text, so only
        // the return value tells a caller that it is stale.
        char endpoint[32] = "untouched";
        StdoutOf([&] { failed = GetProcessMonitorSocketStringFromIoctl(name, endpoint); });
        EXPECT_TRUE(failed);
        EXPECT_STREQ(endpoint, "untouched");
    }
}

} // namespace
