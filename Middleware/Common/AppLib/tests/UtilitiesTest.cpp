/*
 * Pins down the exact output and return values of the small helpers for dumps, text fields, serial
 * numbers and folders. Printing helpers are run inside a capture of standard output and compared
 * character by character, so spacing and line ends are part of what is checked. Helpers that edit
 * text in place work on a local buffer, and the tests look at the returned pointer or the
 * untouched remainder as well as the text. The file checks work in a run root of their own.
 */
#include "Utilities.h"

#include "testsupport/CaptureStd.h"
#include "testsupport/RunRootTest.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

using testsupport::StdoutOf;

namespace {

const std::string kHeader =
    "ADDR 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0123456789ABCDEF\n";

TEST(Utilities, PrintBufferDumpsRowsOfSixteen)
{
    // A length of zero or less prints nothing at all, not even the header.
    EXPECT_EQ(StdoutOf([] { PrintBuffer("abc", 0); }), "");
    EXPECT_EQ(StdoutOf([] { PrintBuffer("abc", -4); }), "");

    const char sixteen[] = "0123456789ABCDEF";
    EXPECT_EQ(StdoutOf([&] { PrintBuffer(sixteen, 16); }),
              "Dumping 0x10 (16) bytes.\n" + kHeader +
                  "   0 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 0123456789ABCDEF\n");

    // Twenty bytes fill one row and four places of the next. The second row starts at offset 10 in
    // hex, shows 8c to 8f, pads twelve places with "..", and does not pad its text column.
    uint8_t twenty[20];
    for (int i = 0; i < 20; ++i)
        twenty[i] = static_cast<uint8_t>(0x7c + i); // 7c..7e printable, 7f.. not
    EXPECT_EQ(StdoutOf([&] { PrintBuffer(twenty, 20); }),
              "Dumping 0x14 (20) bytes.\n" + kHeader +
                  "   0 7c 7d 7e 7f 80 81 82 83 84 85 86 87 88 89 8a 8b |}~.............\n"
                  "  10 8c 8d 8e 8f .. .. .. .. .. .. .. .. .. .. .. .. ....\n");
}

TEST(Utilities, PrintU64HexWritesSixteenDigits)
{
    EXPECT_EQ(StdoutOf([] { PrintU64Hex(0x0123456789abcdefULL); }), "0x0123456789abcdef");
    EXPECT_EQ(StdoutOf([] { PrintU64Hex(1); }), "0x0000000000000001");
}

TEST(Utilities, CountCharsAndDigits)
{
    EXPECT_EQ(CountChars('.', "192.168.1.1"), 3u);
    // A null text counts as an empty one.
    EXPECT_EQ(CountChars('.', nullptr), 0u);
    EXPECT_EQ(CountChars('x', ""), 0u);
    // An empty string has no digit and so does not pass, although it holds no wrong character
    // either.
    EXPECT_FALSE(has_digits_only(""));
    EXPECT_FALSE(has_digits_only("12a4"));
    EXPECT_FALSE(has_digits_only(" 12"));
    EXPECT_TRUE(has_digits_only("0042"));
}

// The length and the characters have separate messages: "12345a" has six characters and so reaches
// the digit message, while "12345" gets the one about length.
TEST(Utilities, SerialNumberIsExactlySixDigits)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* printed;
    } cases[] = {
        {"123456", true, ""},
        {"000000", true, ""},
        {"12345", false, "SN ERROR  : Serial number must be exactly 6 digits long.\n"},
        {"1234567", false, "SN ERROR  : Serial number must be exactly 6 digits long.\n"},
        {"12345a", false, "SN ERROR  : Serial number must consist only of digits 0-9.\n"},
        {nullptr, false, "SN ERROR  : Null serial numberin SerialNumberStringIsValid().\n"},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the captured call
        // never assigns it.
        bool result = !c.valid;
        EXPECT_EQ(StdoutOf([&] { result = SerialNumberStringIsValid(c.text); }), c.printed);
        EXPECT_EQ(result, c.valid);
    }
}

// In " AB\tC  " plus a zero byte, the leading space is skipped, which gives offset 1, the tab
// becomes a space and the trailing blanks are cut, leaving "AB C". The last byte of a field is
// kept for the terminator, so "ABCD" yields "ABC".
TEST(Utilities, DataToStringCleansFieldInPlace)
{
    struct Case
    {
        std::string field;
        std::string text;
        size_t offset; // where the text starts in the field
    } cases[] = {
        {std::string(" AB\tC  \0", 8), "AB C", 1},
        {std::string("ABCD", 4), "ABC", 0}, // the last byte is reserved
        {std::string("  \0\0 \0", 6), "", 0},
        {std::string("A", 1), "", 0},
        {std::string("\x01X\x02Y\x7f", 5), "X Y", 1},
        {std::string("       Z", 8), "", 0}, // only the reserved byte is graphic
    };
    for (const Case& c : cases) {
        // A copy, because the function writes into the field it is given and the row is still
        // needed for the comparison.
        std::string buffer = c.field;
        uint8_t* field = reinterpret_cast<uint8_t*>(&buffer[0]);
        char* text = DataToString(field, static_cast<uint8_t>(c.field.size()));
        EXPECT_EQ(std::string(text), c.text);
        // The result points into the field itself, so it lives only as long as the buffer does.
        EXPECT_EQ(text, reinterpret_cast<char*>(field) + c.offset);
    }
    // A size of 0 writes only the terminator at index 0.
    char one[2] = {'Q', 'R'};
    EXPECT_STREQ(DataToString(one, 0), "");
    EXPECT_EQ(one[1], 'R');
}

// The text lies beyond index 127, where a signed 8-bit index would go negative. X at 150 and Y at
// 160 leave nine spaces between them, and the result points at byte 150.
TEST(Utilities, DataToStringHandlesFieldsAbove127Bytes)
{
    std::string buffer(200, ' ');
    buffer[150] = 'X';
    buffer[160] = 'Y';
    char* text = DataToString(&buffer[0], 200);
    EXPECT_STREQ(text, std::string("X" + std::string(9, ' ') + "Y").c_str());
    EXPECT_EQ(text, &buffer[150]);
}

TEST(Utilities, ChangeToUppercaseStopsAtCountOrEnd)
{
    char text[] = "abc-def";
    ChangeToUppercase(text, 3);
    EXPECT_STREQ(text, "ABC-def");
    // The count is far larger than the text, so the terminator has to stop the loop; the hyphen
    // stays as it is.
    ChangeToUppercase(text, 200);
    EXPECT_STREQ(text, "ABC-DEF");
    // Here the count ends the work first: 255 of the 300 letters change and 45 stay.
    std::string longText(300, 'a');
    ChangeToUppercase(&longText[0], 255);
    EXPECT_EQ(longText, std::string(255, 'A') + std::string(45, 'a'));
}

class UtilitiesFiles : public testsupport::cRunRootTest
{
protected:
    const std::string mRoot = mRunRoot.Path();
};

TEST_F(UtilitiesFiles, PathAndFolderChecks)
{
    const std::string file = mRoot + "/plain";
    std::ofstream(file) << "x";
    // These checks return 0 for yes and -1 for no, so a result used directly as a condition reads
    // the wrong way round.
    EXPECT_EQ(if_path_exists(file.c_str()), 0);
    EXPECT_EQ(if_path_exists(mRoot.c_str()), 0);
    EXPECT_EQ(if_path_exists((mRoot + "/missing").c_str()), -1);
    EXPECT_EQ(if_path_exists(nullptr), -1);
    EXPECT_EQ(if_dir_exists(mRoot.c_str()), 0);
    // A plain file exists as a path but does not pass as a folder.
    EXPECT_EQ(if_dir_exists(file.c_str()), -1);
    EXPECT_EQ(if_dir_exists((mRoot + "/missing").c_str()), -1);
    EXPECT_EQ(if_dir_exists(nullptr), -1);
}

TEST_F(UtilitiesFiles, DoMkdirCreatesWithModeUnderUmask)
{
    const std::string dir = mRoot + "/made";
    // The requested 0777 loses the bits of this umask, and 0777 without 022 is the 0755 checked
    // below.
    const mode_t old = umask(022);
    EXPECT_EQ(do_mkdir(dir.c_str(), 0777), 0);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(do_mkdir(dir.c_str(), 0777), 0); // already there

    const std::string file = mRoot + "/plain";
    std::ofstream(file) << "x";
    // Cleared so that ENOTDIR must come from the next call, which finds a file where the folder
    // should go.
    errno = 0;
    EXPECT_EQ(do_mkdir(file.c_str(), 0777), -1);
    EXPECT_EQ(errno, ENOTDIR);
    // Missing parents are not created: the call fails instead.
    EXPECT_EQ(do_mkdir((mRoot + "/no/parent").c_str(), 0777), -1);
    EXPECT_EQ(do_mkdir(nullptr, 0777), -1);
}

} // namespace
