/*
 * Runs a text menu for reading and writing registers through the driver object. Run loops over the
 * menu and calls ReadRegisters or WriteRegister; these return false only when the input has ended,
 * which also ends Run. All questions go through AskLine, whose Answer separates end of input from
 * a bad line, so a typing error leads back to the menu and not out of the program. Driver results
 * are passed to Track, and Run returns miLastResult.
 */
#include "Regpoke.h"

#include "InputNumber.h"

#include <cerrno>
#include <cinttypes>
#include <climits>

namespace {
constexpr int64_t kLastMap = INT32_MAX; // the driver's register number is an int32
// This address is read once: no count is asked for and the pass is not refreshed.
constexpr int32_t kSingleReadAddress = 1;
} // namespace

cRegpoke::cRegpoke(int inputFd, FILE* out) : mInput(inputFd), mpOut(out) {}

void cRegpoke::Report(const char* what)
{
    // The menu and the error text go to different streams; keep their order.
    const int saved = errno;
    std::fflush(mpOut);
    errno = saved;
    std::perror(what);
}

cRegpoke::Answer cRegpoke::AskLine(const char* prompt, std::string* line)
{
    std::fputs(prompt, mpOut);
    std::fflush(mpOut);
    bool tooLong = false;
    if (mInput.ReadLine(line, &tooLong) != cLineReader::Result::Line)
        return Answer::End;
    // An overlong line is refused whole, so its first 256 bytes are never parsed as a number.
    return tooLong ? Answer::Bad : Answer::Given;
}

cRegpoke::Answer cRegpoke::AskDecimal(const char* prompt, int64_t min, int64_t max, int64_t* value)
{
    std::string line;
    Answer a = AskLine(prompt, &line);
    // *value is set only when the answer is Given; callers must not use it otherwise.
    if (a == Answer::Given && !ParseDecimal(line, min, max, value))
        a = Answer::Bad;
    if (a == Answer::Bad)
        std::fprintf(mpOut, "Invalid input: expected a decimal number from %" PRId64 " to %" PRId64 ".\n", min,
                     max);
    return a;
}

cRegpoke::Answer cRegpoke::AskHex(const char* prompt, uint32_t* value)
{
    std::string line;
    Answer a = AskLine(prompt, &line);
    if (a == Answer::Given && !ParseHex32(line, value))
        a = Answer::Bad;
    if (a == Answer::Bad)
        std::fputs("Invalid input: expected a hexadecimal number of at most 8 digits.\n", mpOut);
    return a;
}

int cRegpoke::Run()
{
    if (mDriver.Open() != 0) {
        Report("Error in opening device");
        return -1;
    }
    bool more = true;
    while (more) {
        int64_t choice = 0;
        // The full int32 range is accepted here, so 7 gets "Invalid Choice", while "x" gets the
        // message about a decimal number.
        const Answer a = AskDecimal("0: Exit\n1: Read Register:\n2: Write Register: \n", INT32_MIN, INT32_MAX, &choice);
        if (a == Answer::End || (a == Answer::Given && choice == 0))
            break;
        if (a == Answer::Bad)
            continue;
        if (choice == 1)
            more = ReadRegisters();
        else if (choice == 2)
            more = WriteRegister();
        else
            std::fputs("Invalid Choice\n", mpOut);
    }
    std::fflush(mpOut);
    mDriver.Close();
    return miLastResult;
}

void cRegpoke::ReadPass(int32_t first, int32_t count)
{
    std::fputs("\n", mpOut);
    for (int32_t i = 0; i < count; ++i) {
        // Cannot overflow, because ReadRegisters limits count to the registers left from first on.
        const int32_t map = first + i;
        uint32_t value = 0;
        const int rc = mDriver.Read(map, &value);
        Track(rc);
        if (rc != 0) {
            Report("error in ioctl");
            continue;
        }
        // The word is also shown as two signed halves: 0xFFFE0003 prints 3 for the low half and -2
        // for the high half.
        std::fprintf(mpOut, "reg 0x%x data:0x%08lx : 16 bit signed[0-15] %d, 16 bit signed[16-32] %d \n",
                     unsigned(map), static_cast<unsigned long>(value), int(int16_t(value & 0xFFFFu)),
                     int(int16_t(value >> 16)));
    }
    std::fputs("\n", mpOut);
}

bool cRegpoke::ReadRegisters()
{
    int64_t address = 0;
    int64_t count = 1;
    Answer a = AskDecimal("\nEnter Register addr. ", 0, kLastMap, &address);
    // A bad answer returns true and goes back to the menu; only the end of input returns false.
    if (a != Answer::Given)
        return a != Answer::End;
    if (address != kSingleReadAddress) {
        // Registers from address to the last one, both included: address 2147483640 leaves 8, and
        // the last address leaves 1.
        const int64_t room = kLastMap - address + 1;
        a = AskDecimal("\nEnter no. of registers to read. ", 1, room < kMaxRegisterCount ? room : kMaxRegisterCount,
                       &count);
        if (a != Answer::Given)
            return a != Answer::End;
    }
    // Repeats the pass each time kRefreshWaitMs goes by without input; a line from the user ends
    // the refresh.
    for (;;) {
        ReadPass(int32_t(address), int32_t(count));
        // A single read has nothing to refresh: the next line is the menu's.
        if (address == kSingleReadAddress)
            return true;
        std::fflush(mpOut);
        const cLineReader::Result r = mInput.WaitForLine(kRefreshWaitMs);
        if (r == cLineReader::Result::Line) {
            // The line must be taken out of the reader, or the menu would read it as its next
            // choice.
            std::string ignored;
            return mInput.ReadLine(&ignored) == cLineReader::Result::Line;
        }
        if (r == cLineReader::Result::End)
            return false;
        if (r == cLineReader::Result::Failed) {
            // Kept before Report, since printing may change errno.
            const bool interrupted = errno == EINTR;
            Report("select");
            // Only an interrupted wait is worth another pass; any other
            // failure would repeat at once, forever.
            if (!interrupted)
                return true;
            continue;
        }
        std::fputs("\n", mpOut);
    }
}

bool cRegpoke::WriteRegister()
{
    int64_t map = 0;
    uint32_t value = 0;
    Answer a = AskDecimal("Enter Register no. ", 0, kLastMap, &map);
    if (a == Answer::Given)
        a = AskHex("Enter 4 byte data in hex format: ", &value);
    // Nothing has been written at this point: the driver is reached only when both the register
    // number and the data were accepted.
    if (a != Answer::Given)
        return a != Answer::End;
    std::fprintf(mpOut, "Writing 0x%08x data on register_no %d\n", value, int(map));
    const int rc = mDriver.Write(int32_t(map), value);
    // A failed write is tracked and reported, yet the method returns true, so the menu goes on.
    Track(rc);
    if (rc != 0)
        Report("Error in write ioctl");
    else
        std::fputs("Write Successful\n", mpOut);
    return true;
}
