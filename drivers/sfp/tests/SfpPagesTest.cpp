// Page parsers, approvals, texts, the video format dictionary and the write
// blocks of the SFP stack, on page images built here byte by byte.

#include "EmsetSfpIpSettings.h"
#include "Sfp.h"
#include "SdiDictionary.h"
#include "SfpApprovalTables.h"
#include "SfpPageParser.h"
#include "SfpTexts.h"
#include "SfpWriteBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Feeds hand-built page images to the SFP parsers and checks the decoded records, then checks
// texts, lookups and the blocks prepared for writing, with no bus or clock involved. Page_t is a
// zeroed 256-byte image indexed by register, with its page id at 0xFF. Controller and Program
// build valid pages that a test then spoils in one or two places. Their parsers return 0 on
// success and 1 on refusal, and a refused page must leave the whole record as it was, so tests
// copy the record first and compare it afterwards.
struct Page_t {
    uint8_t b[256] = {};
    explicit Page_t(uint8_t id) { b[0xFF] = id; }
    // Stores the four parts in reading order from reg upwards. reg has to stay at or below 0xFB,
    // or the last byte overwrites the page id at 0xFF.
    void Ip(uint8_t reg, uint8_t a, uint8_t b1, uint8_t c, uint8_t d)
    {
        b[reg] = a;
        b[reg + 1] = b1;
        b[reg + 2] = c;
        b[reg + 3] = d;
    }
};

const SfpCageConfig& Cage1() { return kSfpCageTable[0]; }

// The struct is zeroed by hand because a parser writes only the fields of its own page; the others
// would otherwise hold indeterminate values.
SfpCageInfo_s FreshInfo()
{
    SfpCageInfo_s info;
    SfpZero(info);
    return info;
}

Page_t Controller(uint8_t function)
{
    Page_t p(0x84);
    p.b[0x83] = function;
    p.Ip(0x8B, 10, 1, 2, 3);
    p.Ip(0x8F, 255, 255, 0, 0);
    p.Ip(0x93, 10, 1, 0, 1);
    // The field runs from 0xA3 to 0xB3. The 17 bytes are 0x01, 14 letters, 0x7F and the literal's
    // own terminator; the two unprintable bytes must not reach the host name.
    std::memcpy(p.b + 0xA3, "\x01studio-a-rx-01\x7f", 17);
    p.b[0xB4] = 0xC0; // DHCP in use, succeeded
    return p;
}

TEST(SfpPages, ControllerPageFillsIpStatusAndTheApprovedFunction)
{
    SfpCageInfo_s info = FreshInfo();
    // Set beforehand so that the last check means something: an approved function leaves the flag
    // alone, while the next test shows an unknown one clearing it.
    info.hw.diagOk = 1;
    const Page_t p = Controller(9);
    ASSERT_EQ(ParseControllerPage(&info, p.b, Cage1()), 0);
    EXPECT_STREQ(info.ipStatus.hostName, "studio-a-rx-01");
    const uint8_t mask[4] = {255, 255, 0, 0};
    EXPECT_EQ(std::memcmp(info.ipStatus.netmask, mask, 4), 0);
    EXPECT_EQ(info.ipStatus.dhcp, 1);
    EXPECT_EQ(info.ipStatus.dhcpSuccess, 1);
    EXPECT_EQ(info.fpgaSw.functionId, 9u);
    EXPECT_STREQ(info.fpgaSw.descrShort, "SMPTE-2022-6/7");
    EXPECT_EQ(info.hw.diagOk, 1);
}

TEST(SfpPages, AnUnknownFunctionIsUnapprovedAndStopsTheDiagnostics)
{
    SfpCageInfo_s info = FreshInfo();
    info.hw.diagOk = 1;
    // A different id is stored first, so the check can tell an id that was kept from one that was
    // overwritten with 7.
    info.fpgaSw.functionId = 4;
    const Page_t p = Controller(7);
    // An unknown function is not a parse error: the page is well formed, so the result is still 0.
    ASSERT_EQ(ParseControllerPage(&info, p.b, Cage1()), 0);
    EXPECT_EQ(info.fpgaSw.functionId, 4u); // the id it had
    EXPECT_EQ(info.fpgaSw.approved, 0);
    EXPECT_STREQ(info.fpgaSw.partNumber, "N/A");
    EXPECT_STREQ(info.fpgaSw.descrLong, "Unknown");
    EXPECT_EQ(info.hw.diagOk, 0);
}

TEST(SfpPages, AnInvalidNetmaskOrAWrongPageLeavesTheRecord)
{
    SfpCageInfo_s info = FreshInfo();
    Page_t p = Controller(4);
    ASSERT_EQ(ParseControllerPage(&info, p.b, Cage1()), 0);
    SfpCageInfo_s before;
    SfpCopy(before, info);
    p.Ip(0x8F, 255, 0, 255, 0);
    // The function changes as well, so a parser that stored it before checking the netmask would
    // fail the comparison.
    p.b[0x83] = 2;
    EXPECT_EQ(ParseControllerPage(&info, p.b, Cage1()), 1);
    EXPECT_TRUE(SfpSame(info, before));
    Page_t wrong = Controller(2);
    // Everything but the id is valid, so only the id check can refuse this page.
    wrong.b[0xFF] = 0x85;
    EXPECT_EQ(ParseControllerPage(&info, wrong.b, Cage1()), 1);
    EXPECT_EQ(ParseControllerPage(&info, nullptr, Cage1()), 1);
    EXPECT_TRUE(SfpSame(info, before));
}

Page_t Program()
{
    Page_t p(0xFA);
    // Each row is id, major version, minor version and a four-byte tag, high byte first: the first
    // row is id 16, version 2.1, tag 0x12345678.
    const uint8_t pers[4][7] = {{16, 2, 1, 0x12, 0x34, 0x56, 0x78},
                                {3, 1, 0, 0, 0, 0, 1},
                                {255, 0, 0, 0, 0, 0, 0},
                                {9, 1, 2, 0, 0, 0, 2}};
    // The elements start 11 bytes apart; only the first 7 bytes of each are filled and the rest
    // stay zero.
    const uint8_t at[4] = {0x88, 0x93, 0x9E, 0xA9};
    for (int i = 0; i < 4; ++i)
        std::memcpy(p.b + at[i], pers[i], 7);
    p.b[0x82] = 3;
    return p;
}

TEST(SfpPages, ProgramPageLooksPersonalitiesUpAndKeepsTheirVersionAndTag)
{
    SfpCageInfo_s info = FreshInfo();
    const Page_t p = Program();
    ASSERT_EQ(ParseProgramPage(&info, p.b, Cage1()), 0);
    EXPECT_EQ(info.activePersonality, 3);
    EXPECT_EQ(info.personalities[0].id, 16u);
    EXPECT_EQ(info.personalities[0].approved, 1);
    EXPECT_EQ(info.personalities[0].versionMajor, 2);
    EXPECT_EQ(info.personalities[0].tag, 0x12345678u);
    EXPECT_STREQ(info.personalities[0].descrLong, "SMPTE-2110, 1-channel");
    // An id within range but missing from the table is still accepted: it becomes unapproved and
    // "Unknown", and keeps its version and tag.
    EXPECT_EQ(info.personalities[1].approved, 0); // id 3 is not in the table
    EXPECT_STREQ(info.personalities[1].descrShort, "Unknown");
    EXPECT_EQ(info.personalities[1].tag, 1u);
    // The page holds 255 here, which stands for an empty element and is stored as id 0.
    EXPECT_EQ(info.personalities[2].id, 0u);
    EXPECT_STREQ(info.personalities[2].descrShort, "Empty");
    EXPECT_STREQ(info.personalities[3].descrShort, "SMPTE-2022-6/7");
}

TEST(SfpPages, AnElementIdAboveSixteenLeavesEveryPersonality)
{
    SfpCageInfo_s info = FreshInfo();
    Page_t p = Program();
    ASSERT_EQ(ParseProgramPage(&info, p.b, Cage1()), 0);
    SfpCageInfo_s before;
    SfpCopy(before, info);
    // 0x93 is the id of the second element. 16 is the highest id accepted, apart from the 255 of
    // an empty element, and one bad id refuses the whole page.
    p.b[0x93] = 17;
    // The stored active personality is 3, so a parser that wrote this 0 before checking the ids
    // would be caught.
    p.b[0x82] = 0;
    EXPECT_EQ(ParseProgramPage(&info, p.b, Cage1()), 1);
    EXPECT_TRUE(SfpSame(info, before));
}

TEST(SfpPages, VitalsRoundToWholeDegreesAndMillivolts)
{
    // temp is signed with 256 steps to a degree: 0x1980 is 6528, and 6528 / 256 = 25.5 gives 26.
    // supply is unsigned in tenths of a millivolt: 65535 is 6553.5 mV and gives 6554.
    struct Case_t {
        uint16_t temp;
        uint16_t supply;
        int celsius;
        int mv;
    } const cases[] = {
        {0xFF80, 33000, -1, 3300}, // -0.5 C rounds away from zero
        {0x1980, 32995, 26, 3300}, // 25.5 C, 3299.5 mV
        {0x0000, 0, 0, 0},
        {0x8000, 65535, -128, 6554},
    };
    for (const Case_t& c : cases) {
        SfpCageInfo_s info = FreshInfo();
        SfpHwVitals_s mon;
        SfpZero(mon);
        // The last argument is the starting maximum. The -128 reading is below it, so miMax stays
        // at -100 in that case, while the other readings raise it.
        mon.temperature.Init(500, 0, -100);
        mon.supply.Init(50000, 3300, -50000);
        // Only the lower 128 bytes are handed over, so ParseVitals must not read register 0x80 or
        // above.
        uint8_t half[128] = {};
        half[0x60] = uint8_t(c.temp >> 8);
        half[0x61] = uint8_t(c.temp);
        half[0x62] = uint8_t(c.supply >> 8);
        half[0x63] = uint8_t(c.supply);
        half[0x70] = 0x8F; // temperature high alarm; the low nibble is not a flag
        half[0x74] = 0x00;
        ParseVitals(&info, &mon, half);
        EXPECT_EQ(info.vitals.temperature.miCurrent, c.celsius) << c.temp;
        EXPECT_EQ(info.vitals.supply.miCurrent, c.mv) << c.supply;
        EXPECT_EQ(info.vitals.temperature.miMax, std::max(c.celsius, -100)); // the monitor starts at -100
        EXPECT_EQ(info.vitals.alarmFlags, 0x80);
        EXPECT_EQ(info.vitals.alarm, 1);
        EXPECT_EQ(info.vitals.warning, 0);
    }
}

TEST(SfpPages, ApprovalsMatchWholeTextsWithoutRegardToCase)
{
    // cage is an index into the table, so 3 means cage 4, the one that lists the FINISAR part.
    struct Case_t {
        int cage;
        const char* name;
        const char* pn;
        int approved;
        const char* descr;
        int swDefined;
    } const cases[] = {
        {0, "embrionix", "eb22lc2b-sn", 1, "Software-Defined", 1},
        {0, "EMBRIONIX", "EB30HD1R-LNR-AL", 1, "SDI", 0},
        {0, "EMBRIONIX", "EB30HD1R-LN", 0, "Unknown", 0}, // part of a row's text
        {0, "FINISAR CORP.", "FTLF1323P1BTR", 0, "Unknown", 0},
        {3, "FINISAR CORP.", "FTLF1323P1BTR", 1, "MADI Optical", 0},
        {0, "", "", 0, "Unknown", 0},
    };
    for (const Case_t& c : cases) {
        SfpCageInfo_s info = FreshInfo();
        SfpSetText(info.hw.vendorName, c.name);
        SfpSetText(info.hw.vendorPn, c.pn);
        SfpSetText(info.hw.vendorRev, "Z9");
        cSfp::CheckApprovals(&info, kSfpCageTable[c.cage]);
        EXPECT_EQ(info.hw.hwApproved, c.approved) << c.pn;
        EXPECT_STREQ(info.hw.descrShort, c.descr) << c.pn;
        EXPECT_EQ(info.hw.swDefined, c.swDefined) << c.pn;
        EXPECT_STREQ(info.hw.vendorRev, "Z9") << c.pn; // the module's own revision
    }
}

TEST(SfpPages, DictionaryLooksNamesUpExactly)
{
    SdiDetails d{};
    ASSERT_TRUE(LookupSdiDetails("1080i59.94", &d));
    EXPECT_EQ(d.a, 0x00);
    EXPECT_EQ(d.b, 0xA0);
    EXPECT_EQ(d.c, 0);
    ASSERT_TRUE(LookupSdiDetails("3GA 2048x1080p60", &d));
    EXPECT_EQ(d.b, 0xB2);
    EXPECT_FALSE(LookupSdiDetails("1080I59.94", &d));
    EXPECT_FALSE(LookupSdiDetails("", &d));
    EXPECT_FALSE(LookupSdiDetails(nullptr, &d));
}

TEST(SfpPages, VideoFormatTextsFromTheDetailBytes)
{
    // Across these rows the high nibble of b goes with the rate and the low nibble with the
    // picture size: 0xA1 is 720 at 59.94, 0x92 is 2048x1080 at 50. c of 1 gives progressive, 0
    // gives interlaced or psf. An impossible mix gives an empty text, while an unknown rate still
    // gives one ending in "unk".
    struct Case_t {
        uint8_t a, b, c;
        const char* text;
    } const cases[] = {
        {0x40, 0xA1, 1, "720p59.94"}, {0x40, 0xA0, 1, "3GA 1080p59.94"}, {0x40, 0x70, 1, "1080p30"},
        {0x40, 0x70, 0, "1080psf30"}, {0x00, 0x90, 0, "1080i50"},        {0x40, 0x92, 1, "3GA 2048x1080p50"},
        {0x40, 0x21, 1, "720p23.98"}, {0x00, 0x91, 0, ""},               {0x40, 0xF0, 1, "3GA 1080punk"},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(VideoFormatText2110(c.a, c.b, c.c), c.text) << int(c.a) << " " << int(c.b) << " " << int(c.c);
    // Every dictionary name reads back as itself.
    const char* names[] = {"720p50", "1080p25", "1080psf29.97", "1080i60", "3GA 1080p60", "3GA 2048x1080p59.94"};
    for (const char* n : names) {
        SdiDetails d{};
        ASSERT_TRUE(LookupSdiDetails(n, &d));
        EXPECT_EQ(VideoFormatText2110(d.a, d.b, d.c), n);
    }
    // The 2022 texts use their own codes and put the link class first. An unknown code gives
    // "Invalid" here, not an empty text.
    EXPECT_EQ(VideoFormatText2022(0x80, 0xA0), "HD-1920x1080i59.94");
    EXPECT_EQ(VideoFormatText2022(0xE0, 0x91), "3G-1280x720p50");
    EXPECT_EQ(VideoFormatText2022(0x40, 0xA0), "Invalid");
}

TEST(SfpPages, TextTablesAndValueTexts)
{
    EXPECT_STREQ(StatusCodeName(7), "Another command is still in progress");
    EXPECT_STREQ(StatusCodeName(9), "");
    EXPECT_STREQ(WriteStateName(28), "SFP_WRITE_PUBLISH");
    // 28 is the last write state. For 29 this function returns an empty text but GetWriteStateText
    // returns nullptr, so callers of the latter must check before printing.
    EXPECT_STREQ(WriteStateName(29), "");
    EXPECT_EQ(cSfp::GetWriteStateText(29), nullptr);
    EXPECT_STREQ(cSfp::GetStateText(38), "SFP_FINISH");
    EXPECT_EQ(cSfp::GetPageStateText(7), nullptr);
    EXPECT_STREQ(SfpPacketTimeText(4), "invalid");
    EXPECT_STREQ(SfpPacketTimeText(6), "unknown");
    EXPECT_STREQ(SfpSenderTypeText(3), "");
    EXPECT_STREQ(SfpPtpLockText(3), "Fine Locked");
    EXPECT_STREQ(SfpPtpLockText(1), "Coarse Locked");
    EXPECT_STREQ(SfpPtpModeText(3), "Unicast");
    // Eight bytes print as 16 hex digits and 7 dashes; with the terminator that fills the 24 bytes
    // exactly.
    char gm[24];
    const uint8_t id[8] = {0xAA, 0xBB, 0, 1, 2, 3, 4, 0xFF};
    SfpGrandmasterText(gm, id);
    EXPECT_STREQ(gm, "aa-bb-00-01-02-03-04-ff");
}

TEST(SfpPages, ProgramBlockTakesTheLongFormOnlyToChangeTheDefault)
{
    SfpRegBlock b{};
    // No block is built when nothing would change. Here the third argument differs from the first,
    // but the flag is false; in the next call the flag is true and the values already agree.
    EXPECT_FALSE(sfpwrite::BuildProgramBlock(1, 1, 0, false, &b));
    EXPECT_FALSE(sfpwrite::BuildProgramBlock(1, 1, 1, true, &b));
    // The third argument already equals the wanted 2, so two bytes are enough even with the flag
    // set.
    ASSERT_TRUE(sfpwrite::BuildProgramBlock(2, 1, 2, true, &b));
    EXPECT_EQ(b.len, 2);
    EXPECT_EQ(b.data[0], 0x83);
    EXPECT_EQ(b.data[1], 2);
    // Now the third argument is 0 and the flag is set, so the block grows to four bytes and ends
    // with the 2 again.
    ASSERT_TRUE(sfpwrite::BuildProgramBlock(2, 1, 0, true, &b));
    ASSERT_EQ(b.len, 4);
    EXPECT_EQ(b.data[2], 0);
    EXPECT_EQ(b.data[3], 2);
}

TEST(SfpPages, FourAudioFlowsOfEightChannelsFillTheSixteenDecoderOutputs)
{
    // Four flows of 8 channels ask for 32 outputs where 16 exist. They are handed out in flow
    // order, so flows 0 and 1 take them all: output 9 is flow 1, channel 1.
    SfpVideoFlowReq_t video{};
    SfpAudioFlowReq_t audio[kSfpAudioFlows] = {};
    for (SfpAudioFlowReq_t& a : audio) {
        a.enable = 1;
        a.channels = 8;
    }
    SfpDecoderConfigRec_s d;
    sfpwrite::DesiredDecoder(video, audio, &d);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d.channels[i].enabled, 1);
        EXPECT_EQ(d.channels[i].flow, i / 8);
        EXPECT_EQ(d.channels[i].channel, i % 8);
    }
    // With flow 0 off, flow 1 starts at output 0. Its 20 channels are cut at the 16 outputs, so
    // output 15 carries channel 15.
    audio[0].enable = 0;
    audio[1].channels = 20; // more than there are outputs
    sfpwrite::DesiredDecoder(video, audio, &d);
    EXPECT_EQ(d.channels[15].flow, 1);
    EXPECT_EQ(d.channels[15].channel, 15);
}

TEST(SfpPages, IpBlockWritesTheConfigurationOnlyWhenItDiffers)
{
    IpStatusBinary_s now;
    SfpZero(now);
    const uint8_t ip[4] = {192, 0, 2, 10}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 0, 2, 1};
    std::memcpy(now.ip, ip, 4);
    std::memcpy(now.netmask, mask, 4);
    std::memcpy(now.gateway, gw, 4);
    // Value initialisation leaves IsDHCP false, so the first two calls ask for a static address.
    IpSet_s want{};
    std::strcpy(want.IpAddress, "192.0.2.10");
    std::strcpy(want.Netmask, "255.255.255.0");
    std::strcpy(want.Gateway, "192.0.2.1");
    uint8_t page[256] = {};
    EXPECT_FALSE(sfpwrite::ApplyIp(want, now, page));
    now.dhcp = 1; // the module left DHCP on: it has to be turned off
    EXPECT_TRUE(sfpwrite::ApplyIp(want, now, page));
    EXPECT_EQ(page[0xB4], 0);
    // The wanted addresses go to 0x97, 0x9B and 0x9F, not to 0x8B, 0x8F and 0x93, where the
    // current ones are read.
    EXPECT_EQ(std::memcmp(page + 0x97, ip, 4), 0);
    EXPECT_EQ(std::memcmp(page + 0x9B, mask, 4), 0);
    EXPECT_EQ(std::memcmp(page + 0x9F, gw, 4), 0);
    want.IsDHCP = true;
    EXPECT_FALSE(sfpwrite::ApplyIp(want, now, page)); // already on DHCP
    now.dhcp = 0;
    EXPECT_TRUE(sfpwrite::ApplyIp(want, now, page));
    // The request to turn DHCP on is 0x08, a different bit from the 0xC0 that reports its status
    // in the same register.
    EXPECT_EQ(page[0xB4], 8);
}

} // namespace
