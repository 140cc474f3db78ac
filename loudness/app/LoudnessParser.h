#pragma once
// What both loudness programs' dispatchers share: the settings parser they
// are (the last loudness configuration and command and the origin flags,
// JsonParseLuMessages.h), the dispatch of text and binary messages, and
// their log site. The program skeleton handles "HbAppCmd" before this.
//
// Text: a null topic ends the loop (-1). The program's own topics come first
// (OnProgramTopic; Loudd's meter set 0 turns probe data on at every text
// message there); then the heartbeat monitor's "HbSysStatusEvent", the
// hardware manager's "HwmStatusOrRequest" (not for these programs: ignored),
// and Warn "Topic %s not handled" for anything else. 0 otherwise.
//
// Binary: a null topic gives -1. A topic containing the program's raw-block
// topic is read into one block (ReadRawBlock); a power or true peak of 0 is
// passed on as 1 and the block goes to the calculation whatever the
// probe-data switch says. A block that cannot be read is dropped (Warn "Raw
// loudness block dropped: %s" when the program gives a reason). Any other
// topic: Warn "Topic %s not handled". 0 otherwise.
//
// Reactor thread.

#include "JsonParseLuMessages.h"
#include "JsonParseSysStatus.h"
#include "LogSite.h"

#include <cstdint>

class cLoudnessCalc;
class MqFrames;

// One 100 ms block as the calculation takes it.
struct LoudnessBlock_s
{
    uint64_t power = 0;    // on the board's power scale
    uint16_t truePeak = 0; // the engine's 16-bit sample
};

class cLoudnessParser : public cJsonParseSysStatus, public cLuSettingsParser
{
public:
    virtual ~cLoudnessParser() = default;
    cLoudnessParser(const cLoudnessParser&) = delete;
    cLoudnessParser& operator=(const cLoudnessParser&) = delete;

    int ParseMessage(const char* topic, const char* data);
    int ParseBinaryMessage(const char* topic, const MqFrames& data);

    SITE_LOG_MEMBERS

protected:
    cLoudnessParser() = default;

    // The program's calculation; null when it does not exist.
    virtual cLoudnessCalc* Calculation() const = 0;
    // The program's text topics (topic is not null); false when the topic
    // is none of them.
    virtual bool OnProgramTopic(const char* topic, const char* data) = 0;
    // The raw-block topic, as contained in the topics the program reads.
    virtual const char* RawBlockTopic() const = 0;
    // False drops the block, with the reason for the log in `dropped` (null:
    // dropped without a word, as a block the program has no use for).
    virtual bool ReadRawBlock(const MqFrames& frames, LoudnessBlock_s& block, const char*& dropped) = 0;

    // A command the program accepted (the parsed cLuCmd): printed, applied
    // to the calculation's action word, its origin kept.
    void TakeCommand(const char* topic);
};
