#pragma once
// Writes a whole file so that a reader sees the old text or the new one,
// never a part: the text goes to "<path>.new" (created afresh, never through
// a link), which is then renamed over path.

#include <string>
#include <sys/types.h>

namespace streampeer {

// True when path holds text with the given mode; false (path untouched, the
// temporary file removed) when any step failed.
[[nodiscard]] bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode);

} // namespace streampeer
