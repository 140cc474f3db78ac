#pragma once
// Feeds a running program garbage made from the valid message of each topic
// it subscribes (GarbageVariants.h), through cLearningPublisher peers bound
// where it connects, and records what the program wrote meanwhile. Pass
// after pass, every message once a pass, in an order shuffled anew each
// pass (a fixed seed), the peers side by side: a send waits only while that
// peer's program queue is full, the other peers go on. Nothing is dropped,
// so every variant reaches the program once a pass, as fast as it reads.
//
// What the output is held to is the rate gate's figure (LogRate.h): a kind
// of line about outside input (a call site) goes out the first time it
// comes, then at most once per interval (10 s) after a line counting those
// held back. So a flood's first pass may write each kind's first line; the
// passes after it, which repeat the same messages, add nothing but the
// first lines of kinds the first pass did not reach and, once an interval
// has passed, one line and its count line per kind. A program that writes
// a line per document, taken or refused, fails that.

#include "testsupport/GarbageVariants.h"
#include "testsupport/LearningPublisher.h"
#include "testsupport/Wait.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// The garbage of one topic: the variants of its valid message (of the JSON
// text, or of the frames of a binary message), and the valid message under
// topics that only begin with the subscribed one (an unknown word, terminal
// escapes). Each entry is a whole message, the topic first.
std::vector<std::vector<std::string>> TopicGarbage(const std::string& topic, const std::vector<std::string>& valid,
                                                   bool binary, const GarbageLimits& limits = GarbageLimits());

// What a program has written so far: its console (standard output and
// error) and its records to the log sink.
struct ProgramOutput
{
    size_t consoleBytes = 0;
    size_t logRecords = 0;
    size_t logBytes = 0;
};

struct GarbagePass
{
    size_t sent = 0;      // messages sent in the pass
    double seconds = 0;   // from the flood's start to the pass's end
    ProgramOutput output; // at the pass's end
};

// The rate gate's figure as bounds on a flood's passes (the file's header).
struct GateFigure
{
    // The first two passes (the second may still carry the first's last
    // messages in the program's queue): per topic at most this many kinds,
    // each line at most this long (256 bytes of outside text and the line's
    // own).
    size_t kindsPerTopic = 16;
    size_t lineBytes = 512;
    // The passes after them: the first lines of kinds not reached before.
    size_t laterLines = 8;
    // Each full interval of the flood lets every kind go out once more,
    // with its count line.
    double intervalSeconds = 10;
};

// "" when the passes hold the figure for a program reading `topics`
// topics; else what departs, with the figures.
std::string CheckGateFigure(const std::vector<GarbagePass>& passes, size_t topics, ProgramOutput before,
                            const GateFigure& figure = GateFigure());

// The valid message of a topic: false when there is none; else *frames
// (after the topic) and *binary (frames, or one JSON text).
using ValidLookup = std::function<bool(const std::string& topic, std::vector<std::string>* frames, bool* binary)>;

class cGarbageFlood
{
public:
    // Messages for one peer (the topic first in each).
    void Add(cLearningPublisher* peer, std::vector<std::vector<std::string>> messages);
    // The garbage of every topic the peers learnt (TopicGarbage), each topic
    // from the first peer that learnt it (a reader's socket subscribes its
    // topics on every endpoint it connects to). Returns the topics taken;
    // *unknown gets those `valid` has no message for.
    //
    // A program that takes one message a tick from each socket reads a
    // pass at a fixed pace, however fast it could: `mostPerPeer` (0: no
    // bound) holds a pass to about that many messages for one peer, each
    // of its topics' variants taken evenly from the whole list (and the
    // two under longer topics besides).
    std::set<std::string> AddLearnt(const std::vector<cLearningPublisher*>& peers, const ValidLookup& valid,
                                    std::set<std::string>* unknown, size_t mostPerPeer = 0);
    size_t Messages() const;

    // Runs passes until at least `passes` have run and `duration` has
    // passed since the start; ends early when `alive` says the program
    // ended, or at `deadline` (a pass not finished then is not counted:
    // Stalled() says so). `output` is read at each pass's end; after the
    // first two, before `output` is read, the flood pauses until the
    // output has not grown for `quiet` (at most `deadline`): what the
    // program still had in its queue then belongs to them.
    std::vector<GarbagePass> Run(size_t passes, Millis duration, Millis deadline, Millis quiet,
                                 const std::function<ProgramOutput()>& output, const std::function<bool()>& alive);
    // The last Run stopped at its deadline in the middle of a pass: the
    // program stopped reading.
    bool Stalled() const { return mbStalled; }

private:
    struct PeerMessages
    {
        cLearningPublisher* peer;
        std::vector<std::vector<std::string>> messages;
    };
    std::vector<PeerMessages> mPeers;
    bool mbStalled = false;
};

} // namespace testsupport
