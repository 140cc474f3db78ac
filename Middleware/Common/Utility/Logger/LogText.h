#pragma once
// Text from outside the program (topics, documents, device strings) made safe
// for the log's outputs: the sink's JSON records must be valid UTF-8, and a
// console must never receive control sequences it would act on.

#include <cstddef>
#include <string>

// The text with each maximal ill-formed UTF-8 subpart replaced by U+FFFD
// (the Unicode standard's recommended practice); valid text comes back as it
// was.
std::string LogValidUtf8(const char* text, size_t size);
std::string LogValidUtf8(const std::string& text);

// LogValidUtf8 of the text with each control character made visible: C0
// characters and DEL as "\xHH", C1 characters (U+0080..U+009F) as "\uHHHH".
std::string LogVisibleText(const std::string& text);

// At most `limit` bytes of text (null reads as empty), made visible as by
// LogVisibleText, with "..." when it was cut: for documents from the network
// that a program echoes on its console.
std::string LogShownText(const char* text, size_t limit);
