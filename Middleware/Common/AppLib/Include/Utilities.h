#pragma once
// Small text, dump and file-system helpers. Messages are plain lines on
// standard output.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Hex and character dump of n bytes (nothing for n <= 0).
void PrintBuffer(const void* bytes, int32_t n);
// "0x%08x%08x" of the high and low halves, no newline.
void PrintU64Hex(uint64_t value);

// Number of characters of text equal to c; 0 for a null text.
size_t CountChars(char c, const char* text);
// True when text (not null) is non-empty and all decimal digits.
bool has_digits_only(const char* text);
// A board serial number is exactly six decimal digits; prints why not.
bool SerialNumberStringIsValid(const char* text);
// Turns a fixed-size byte field into a clean text in place: leading and
// trailing non-graphic bytes are dropped, inner ones become spaces, and the
// last byte of the field is never part of the text. Returns a pointer into
// the field (the empty text when nothing graphic is there).
char* DataToString(uint8_t* field, uint8_t size);
inline char* DataToString(char* field, uint8_t size)
{
    return DataToString(reinterpret_cast<uint8_t*>(field), size);
}
// Upper-cases the first count characters of text, or all when shorter.
void ChangeToUppercase(char* text, uint8_t count);

// 0 when the path exists, -1 otherwise (also for null).
int if_path_exists(const char* path);
// 0 when the path is an existing folder, -1 otherwise.
int if_dir_exists(const char* path);
// 0 when the folder exists afterwards (created with mode, umask applied);
// -1 otherwise, errno ENOTDIR when the path is something else.
int do_mkdir(const char* path, mode_t mode);
