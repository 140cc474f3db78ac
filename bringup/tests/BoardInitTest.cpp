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

struct RecordCase {
    const char* name;
    PromPcbInfo_t record;
    PcbInfo_t expected;
};

const std::string kLongName(108, 'N');

// Fields filled to the last byte have no terminating zero: the next field
// must not run into them.
const RecordCase kRecordCases[] = {
    {"texts cut at their zero", Record("Motherboard", "604283", "A", "1"), {"604283", "Motherboard", "A", "1"}},
    {"full fields bounded by their size", Record(kLongName.c_str(), "604283000000", "ABCD", "1234"),
     {"604283000000", kLongName, "ABCD", "1234"}},
    {"bytes outside printable ASCII replaced", Record("Main\xc3\xa9\x01\x7f", "604\xff", "\tA", "1"),
     {"604?", "Main????", "?A", "1"}},
};

TEST(BoardInitTest, RecordTextsAreBoundedAndPrintable)
{
    for (const RecordCase& c : kRecordCases) {
        const PcbInfo_t b = cBoardInit::FromRecord(c.record);
        EXPECT_EQ(b.Name, c.expected.Name) << c.name;
        EXPECT_EQ(b.QPN, c.expected.QPN) << c.name;
        EXPECT_EQ(b.ArtRev, c.expected.ArtRev) << c.name;
        EXPECT_EQ(b.AssyRev, c.expected.AssyRev) << c.name;
    }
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
