/*
 * Small helpers that keep no state: a hex dump to standard output, checks and clean-up of C
 * strings, and file system queries. The dump cuts its buffer into rows of 16 bytes and prints each
 * as one line. The text checks answer true for valid, while the path functions answer 0 for
 * success and -1 for failure.
 */
#include "Utilities.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kBytesPerRow = 16;
constexpr size_t kSerialNumberDigits = 6;

bool IsGraphic(uint8_t byte)
{
    return isgraph(byte) != 0;
}

// Expects count between 1 and 16, with offset + count inside the buffer.
void PrintRow(const uint8_t* bytes, int offset, int count)
{
    std::string line;
    char cell[16];
    snprintf(cell, sizeof(cell), "%4x ", offset);
    line += cell;
    for (int i = 0; i < kBytesPerRow; ++i) {
        if (i < count) {
            snprintf(cell, sizeof(cell), "%02x ", bytes[offset + i]);
            line += cell;
        } else {
            // Fills a short last row, so that its text column lines up with the rows above.
            line += ".. ";
        }
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t b = bytes[offset + i];
        line += (b >= 0x20 && b <= 0x7e) ? static_cast<char>(b) : '.';
    }
    printf("%s\n", line.c_str());
}

} // namespace

void PrintBuffer(const void* bytes, int32_t n)
{
    if (n <= 0 || bytes == nullptr)
        return;
    printf("Dumping 0x%02x (%d) bytes.\n", n, n);
    printf("ADDR ");
    for (int i = 0; i < kBytesPerRow; ++i)
        printf("%02X ", i);
    printf("0123456789ABCDEF\n");
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    for (int offset = 0; offset < n; offset += kBytesPerRow) {
        // For n = 20 the rows hold 16 and 4 bytes.
        const int count = n - offset < kBytesPerRow ? n - offset : kBytesPerRow;
        PrintRow(data, offset, count);
    }
}

void PrintU64Hex(uint64_t value)
{
    // Two zero-padded halves always give 16 digits: 1 prints as 0x0000000000000001. No newline
    // follows.
    printf("0x%08" PRIx32 "%08" PRIx32, static_cast<uint32_t>(value >> 32),
           static_cast<uint32_t>(value & 0xffffffffu));
}

size_t CountChars(char c, const char* text)
{
    if (text == nullptr)
        return 0;
    size_t count = 0;
    for (; *text != '\0'; ++text)
        if (*text == c)
            ++count;
    return count;
}

// Empty text is refused, as the loop alone would accept it.
bool has_digits_only(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (!isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

bool SerialNumberStringIsValid(const char* text)
{
    if (text == nullptr) {
        printf("SN ERROR  : Null serial numberin SerialNumberStringIsValid().\n");
        return false;
    }
    if (strlen(text) != kSerialNumberDigits) {
        printf("SN ERROR  : Serial number must be exactly %d digits long.\n",
               static_cast<int>(kSerialNumberDigits));
        return false;
    }
    if (!has_digits_only(text)) {
        printf("SN ERROR  : Serial number must consist only of digits 0-9.\n");
        return false;
    }
    return true;
}

// Trims the field in place and returns a pointer into it, valid only as long as the field is. With
// size 8, " AB C  x" gives "AB C", starting at field + 1; the final x is ignored. Unprintable
// bytes inside the kept range become spaces.
char* DataToString(uint8_t* field, uint8_t size)
{
    const int n = size;
    int first = 0;
    while (first < n && !IsGraphic(field[first]))
        ++first;
    int last = n - 2; // the field's last byte is kept for the terminator
    while (last >= first && !IsGraphic(field[last]))
        --last;
    if (first < n && last >= first) {
        for (int i = first; i <= last; ++i)
            if (!IsGraphic(field[i]))
                field[i] = ' ';
        // last is at most size - 2, so the terminator stays within the field.
        field[last + 1] = '\0';
        return reinterpret_cast<char*>(field + first);
    }
    // Nothing printable was found. This writes one byte even for size 0, so field must have room
    // for it.
    field[0] = '\0';
    return reinterpret_cast<char*>(field);
}

// Changes at most count characters and stops at the terminator, which text must have.
void ChangeToUppercase(char* text, uint8_t count)
{
    if (text == nullptr)
        return;
    const size_t length = strlen(text);
    const size_t n = length < count ? length : count;
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
}

// stat follows symbolic links, so a link whose target is gone counts as absent.
int if_path_exists(const char* path)
{
    if (path == nullptr)
        return -1;
    struct stat st;
    return stat(path, &st) == 0 ? 0 : -1;
}

int if_dir_exists(const char* path)
{
    if (path == nullptr)
        return -1;
    struct stat st;
    return (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : -1;
}

// Makes one level only, so the parent must exist. An existing folder counts as success and keeps
// its own mode.
int do_mkdir(const char* path, mode_t mode)
{
    if (path == nullptr)
        return -1;
    struct stat st;
    if (stat(path, &st) != 0) {
        // EEXIST covers another process creating the folder between stat and mkdir.
        if (mkdir(path, mode) == 0 || errno == EEXIST)
            return 0;
        return -1;
    }
    if (S_ISDIR(st.st_mode))
        return 0;
    // stat succeeded, so errno must be set by hand for the caller to see a reason.
    errno = ENOTDIR;
    return -1;
}
