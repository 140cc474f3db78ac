// What Bootprom takes from a board record of the identity EEPROM: each text
// bounded by its field, and only printable ASCII.

#include "BoardInit.h"
#include "PromLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

PromPcbInfo_t Record(const char* name, const char* qpn, const char* art, const char* assy)
{
    PromPcbInfo_t r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name));
    std::memcpy(r.qpn, qpn, std::min(std::strlen(qpn), sizeof r.qpn));
    std::memcpy(r.artRev, art, std::min(std::strlen(art), sizeof r.artRev));
    std::memcpy(r.assyRev, assy, std::min(std::strlen(assy), sizeof r.assyRev));
    return r;
}

TEST(BoardInitTest, RecordTextsAreBoundedByTheirFields)
{
    // Fields filled to the last byte have no terminating zero: the next
    // field must not run into them.
    const std::string longName(108, 'N');
    const PcbInfo_t b = cBoardInit::FromRecord(Record(longName.c_str(), "604283000000", "ABCD", "1234"));
    EXPECT_EQ(b.Name, longName);
    EXPECT_EQ(b.QPN, "604283000000");
    EXPECT_EQ(b.ArtRev, "ABCD");
    EXPECT_EQ(b.AssyRev, "1234");
}

TEST(BoardInitTest, RecordTextsAreCutAtTheirZero)
{
    const PcbInfo_t b = cBoardInit::FromRecord(Record("Motherboard", "604283", "A", "1"));
    EXPECT_EQ(b.Name, "Motherboard");
    EXPECT_EQ(b.QPN, "604283");
    EXPECT_EQ(b.ArtRev, "A");
    EXPECT_EQ(b.AssyRev, "1");
}

TEST(BoardInitTest, BytesOutsidePrintableAsciiAreReplaced)
{
    const PcbInfo_t b = cBoardInit::FromRecord(Record("Main\xc3\xa9\x01\x7f", "604\xff", "\tA", "1"));
    EXPECT_EQ(b.Name, "Main????");
    EXPECT_EQ(b.QPN, "604?");
    EXPECT_EQ(b.ArtRev, "?A");
}

TEST(BoardInitTest, DefaultBoardIsTheMotherboard)
{
    const PcbInfo_t b = cBoardInit::DefaultBoard();
    EXPECT_EQ(b.QPN, "604283");
    EXPECT_EQ(b.Name, "Motherboard");
    EXPECT_EQ(b.ArtRev, "A");
    EXPECT_EQ(b.AssyRev, "1");
}

} // namespace
