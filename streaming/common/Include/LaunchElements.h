#pragma once
// The GStreamer elements a launch text names, and which of them this
// system lacks (both publishers say so at start rather than fail later).

#include <string>
#include <vector>

// Element factory names a launch text uses (words that are neither
// properties, caps nor pad references), each once.
std::vector<std::string> ElementsOf(const std::string& launchText);
// The elements of the text that no installed plugin provides (GStreamer
// initialised).
std::vector<std::string> MissingElements(const std::string& launchText);
