#pragma once
// Reading a file that a setting, an option or a message names (the
// streaming configuration and its CA file, a key file, the passcodes).
// Whoever writes the setting can name anything there: a FIFO nobody writes
// would stall the open for ever, a device such as /dev/zero would be read
// without end, a link could lead anywhere. So the file is opened without
// blocking and without following a link in its last component, and
// anything that is not a regular file of at most maxBytes is refused before
// a byte is read. The text comes from the descriptor that was checked, so a
// file put in its place afterwards is never read, and one that is still
// being written (it grows while it is read) is refused rather than taken
// half-written or past maxBytes.

#include <cstddef>
#include <string>

#include <sys/stat.h>

// 0 with the whole text in *text, or an errno value with *text empty:
//   open()'s own (ENOENT, EACCES, ELOOP for a link, ...),
//   EINVAL  not a regular file (a FIFO, a device, a socket, a folder),
//   EFBIG   larger than maxBytes,
//   EAGAIN  it grew while it was read (being written: read it again later),
//   read()'s own (EIO, ...).
// *status, when given, receives the opened file's status (its owner and
// mode, for callers with rules of their own); it is zeroed when the open
// failed.
[[nodiscard]] int ReadSettingFile(const std::string& path, size_t maxBytes, std::string* text,
                                  struct stat* status = nullptr);

// The reason for a result of ReadSettingFile, for a log line: "not a
// regular file", "larger than allowed", "changed while it was read", or the
// system's text.
const char* SettingFileError(int error);
