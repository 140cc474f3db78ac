#pragma once
// Reading a front-panel program's test probe (cFpProbe, UNIT_FP_PROBE) in
// process tests: the probe's lines on the program's standard output,
//   FpProbe <n> <event> page=<index> front=<0|1> grab=<file> texts=<file>[ note=<text>]
// parsed as they come. The reader polls the program's output in the
// calling thread (cProcess is used from one thread), so it is used from
// the thread that started the program.

#include "testsupport/Process.h"
#include "testsupport/Wait.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fptest {

struct FpProbeLine
{
    unsigned seq = 0;
    std::string event;
    int page = -1;
    bool front = false;
    std::string grab;  // empty when the probe could not write it ("-")
    std::string texts; // likewise
    std::string note;  // a "note" event's text
    std::chrono::steady_clock::time_point seen{}; // when the reader read it (cFpProbeReader)
};

// The probe lines in a program's output, in order; other lines are skipped.
std::vector<FpProbeLine> ParseFpProbeLines(const std::string& output);
// The texts file of a line, one text per entry ("\n" within a text as the
// probe wrote it), empty texts left out; nothing when there is no file.
std::vector<std::string> FpProbeTexts(const FpProbeLine& line);

class cFpProbeReader
{
public:
    using Match = std::function<bool(const FpProbeLine&)>;

    explicit cFpProbeReader(testsupport::cProcess& program) : mpProgram(&program) {}

    // Every line so far.
    const std::vector<FpProbeLine>& Lines() const;
    size_t Size() const { return Lines().size(); }
    // The first line at index `from` or later that the match accepts.
    std::optional<FpProbeLine> WaitFor(const Match& match, testsupport::Millis timeout, size_t from = 0) const;

private:
    testsupport::cProcess* mpProgram;
    mutable std::vector<FpProbeLine> mLines;
    mutable size_t mParsed = 0; // bytes of the output read into mLines
};

// The page came to the front (a "page" event).
cFpProbeReader::Match PageShown(int page);
// Any event of that name.
cFpProbeReader::Match Event(const std::string& event);
// A note of exactly that text, or beginning with that text.
cFpProbeReader::Match Note(const std::string& text);
cFpProbeReader::Match NoteStartingWith(const std::string& prefix);

// Sends (again, against slow joiners) until the log - a cFpProbeReader or a
// message recorder - holds an entry the match accepts that came after this
// call began; that entry.
template <typename Log, typename MatchFn>
auto SendUntilSeen(const std::function<void()>& send, const MatchFn& match, Log& log, testsupport::Millis timeout)
    -> decltype(log.WaitFor(match, timeout, 0))
{
    const size_t from = log.Size();
    decltype(log.WaitFor(match, timeout, 0)) seen;
    testsupport::ResendUntil(
        send, [&] { return (seen = log.WaitFor(match, testsupport::Millis(0), from)).has_value(); }, timeout,
        testsupport::Millis(300));
    return seen;
}

} // namespace fptest
