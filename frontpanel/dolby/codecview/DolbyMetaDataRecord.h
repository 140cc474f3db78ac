#pragma once
// A Dolby metadata summary as the Dolby pages' metadata slots take it: how
// many programs the stream carries, which one is current, and the stream
// text ("ED2: Dolby E + Evolution" for a Dolby ED2 stream). No program of
// the unit produces one yet; the slots that take it are complete for one
// that will.

#include <cstdint>

constexpr const char* kDolbyEd2StreamText = "ED2: Dolby E + Evolution";

struct DolbyMetaData_s
{
    int32_t ProgramCount;
    uint32_t CurrentProgram;
    char StreamType[64]; // NUL-terminated
};
