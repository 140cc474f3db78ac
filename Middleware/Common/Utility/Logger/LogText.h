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

// How many bytes of an outside text a console line or log record shows by
// default: enough to recognise a topic or the head of a document.
constexpr size_t kLogShownBytes = 256;

// The one form in which text from outside the program (topics, documents,
// server messages, file contents) reaches a console or a log: made visible
// as by LogVisibleText and cut before its shown form passes `limit` bytes,
// never inside a character; a cut text ends in " ... (<n> bytes)" with the
// size of the whole text. Null reads as empty. One pass over the shown part
// (and a strlen of a C text), however long the whole.
std::string LogShownText(const char* text, size_t limit = kLogShownBytes);
std::string LogShownText(const std::string& text, size_t limit = kLogShownBytes);
// A text of `size` bytes that need not end in a zero (a frame's data).
std::string LogShownText(const char* data, size_t size, size_t limit);
