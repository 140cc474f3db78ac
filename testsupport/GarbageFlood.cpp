/*
 * Floods programs with broken messages and checks that their console and log output stays bounded.
 * Add and AddLearnt collect messages per publisher, with TopicGarbage deriving them from a valid
 * example. Run sends them all in shuffled passes and notes time and output after each.
 * CheckGateFigure then compares the growth during the first two passes, and after them, with the
 * allowed figures.
 */
#include "testsupport/GarbageFlood.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace testsupport {

// Binary topics get variants of their frames with the topic put in front; the others get variants
// of the first frame's JSON text, or of an empty text when there is no frame.
std::vector<std::vector<std::string>> TopicGarbage(const std::string& topic, const std::vector<std::string>& valid,
                                                   bool binary, const GarbageLimits& limits)
{
    std::vector<std::vector<std::string>> out;
    if (binary) {
        for (std::vector<std::string>& frames : FrameVariants(valid, limits)) {
            frames.insert(frames.begin(), topic);
            out.push_back(std::move(frames));
        }
    } else {
        for (std::string& text : JsonVariants(valid.empty() ? std::string() : valid.front(), limits))
            out.push_back({topic, std::move(text)});
    }
    // A valid body under a longer topic: ZeroMQ subscriptions match by prefix, so a subscriber to
    // "abc" also receives "abcZq-unknown". The second tail carries terminal control sequences.
    for (const char* tail : {"Zq-unknown", "\x1B[2J\x1B]0;Zq\x07"}) {
        std::vector<std::string> message = valid;
        message.insert(message.begin(), topic + tail);
        out.push_back(std::move(message));
    }
    return out;
}

// Returns an empty string when all four limits hold, else a sentence with the figures. The
// counters in the passes are running totals, so each growth is a difference between two of them.
std::string CheckGateFigure(const std::vector<GarbagePass>& passes, size_t topics, ProgramOutput before,
                            const GateFigure& figure)
{
    if (passes.empty())
        return "no pass ran";
    // With a single pass this is 1, and both later growths come out as zero.
    const size_t early = std::min<size_t>(2, passes.size());
    const ProgramOutput& afterEarly = passes[early - 1].output;
    const ProgramOutput& end = passes.back().output;
    // For example, 10 topics with 3 kinds each and 200 bytes a line allow 30 records and 6000
    // console bytes.
    const size_t firstLines = topics * figure.kindsPerTopic;
    const size_t firstBytes = firstLines * figure.lineBytes;
    const size_t earlyConsole = afterEarly.consoleBytes - before.consoleBytes;
    const size_t earlyLog = afterEarly.logRecords - before.logRecords;
    const size_t laterConsole = end.consoleBytes - afterEarly.consoleBytes;
    const size_t laterLog = end.logRecords - afterEarly.logRecords;
    // Each interval the flood lasted lets the kinds the first passes wrote
    // go out once more, each after its count line.
    const size_t intervals = static_cast<size_t>(passes.back().seconds / figure.intervalSeconds);
    const size_t laterBytes = figure.laterLines * figure.lineBytes + 2 * intervals * earlyConsole;
    const size_t laterLines = figure.laterLines + 2 * intervals * earlyLog;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%zu passes in %.1f s over %zu topics: the first %zu passes wrote %zu console bytes (at most %zu) "
                  "and %zu log records (at most %zu); the %zu after them %zu console bytes (at most %zu) and %zu log "
                  "records (at most %zu)",
                  passes.size(), passes.back().seconds, topics, early, earlyConsole, firstBytes, earlyLog, firstLines,
                  passes.size() - early, laterConsole, laterBytes, laterLog, laterLines);
    const bool holds = earlyConsole <= firstBytes && earlyLog <= firstLines && laterConsole <= laterBytes &&
                       laterLog <= laterLines;
    return holds ? std::string() : std::string(text);
}

namespace {

// Until the output has not grown for `quiet`; false at `until` or when the
// program ended.
using Clock = std::chrono::steady_clock;

bool WaitQuiet(Millis quiet, Clock::time_point until, const std::function<ProgramOutput()>& output,
               const std::function<bool()>& alive)
{
    // Output is polled every 50 ms, and a change in either counter starts the quiet time anew.
    ProgramOutput last = output();
    Clock::time_point changed = Clock::now();
    while (Clock::now() - changed < quiet) {
        if (Clock::now() > until || !alive())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const ProgramOutput now = output();
        if (now.consoleBytes != last.consoleBytes || now.logRecords != last.logRecords) {
            last = now;
            changed = Clock::now();
        }
    }
    return true;
}

} // namespace

// The peer is only pointed to, so it must live until Run is done. An empty list is dropped.
void cGarbageFlood::Add(cLearningPublisher* peer, std::vector<std::vector<std::string>> messages)
{
    if (!messages.empty())
        mPeers.push_back({peer, std::move(messages)});
}

// A topic goes to the first peer that knows it, so no two peers flood the same one within a call.
// Topics without a valid example are put into unknown, which must not be null, and are skipped
// from then on while the caller keeps that set.
std::set<std::string> cGarbageFlood::AddLearnt(const std::vector<cLearningPublisher*>& peers,
                                               const ValidLookup& valid, std::set<std::string>* unknown,
                                               size_t mostPerPeer)
{
    // The two variants under longer topics come on top of a topic's share.
    constexpr size_t kLongerTopics = 2;
    constexpr size_t kLeastPerTopic = 8;
    std::set<std::string> taken;
    for (cLearningPublisher* peer : peers) {
        struct Valid
        {
            std::string topic;
            std::vector<std::string> frames;
            bool binary = false;
        };
        std::vector<Valid> mine;
        for (const std::string& topic : peer->Topics()) {
            if (taken.count(topic) != 0 || unknown->count(topic) != 0)
                continue;
            Valid v{topic, {}, false};
            if (!valid(topic, &v.frames, &v.binary)) {
                unknown->insert(topic);
                continue;
            }
            taken.insert(topic);
            mine.push_back(std::move(v));
        }
        GarbageLimits limits;
        // With mostPerPeer 100 and 4 topics each gets max(8, 25) - 2 = 23 variants, 25 messages
        // with the longer topics. With 50 topics the floor of 8 wins, and the peer gets up to 400
        // messages in spite of its limit. Zero keeps the default limits.
        if (mostPerPeer != 0 && !mine.empty())
            limits.most = std::max(kLeastPerTopic, mostPerPeer / mine.size()) - kLongerTopics;
        std::vector<std::vector<std::string>> messages;
        for (const Valid& v : mine)
            for (std::vector<std::string>& m : TopicGarbage(v.topic, v.frames, v.binary, limits))
                messages.push_back(std::move(m));
        Add(peer, std::move(messages));
    }
    return taken;
}

size_t cGarbageFlood::Messages() const
{
    size_t n = 0;
    for (const PeerMessages& p : mPeers)
        n += p.messages.size();
    return n;
}

// Goes on until both the number of passes and the duration are reached. A pass cut short by a dead
// program or a stall is not in the result, so the result may hold fewer passes than asked for.
std::vector<GarbagePass> cGarbageFlood::Run(size_t passes, Millis duration, Millis deadline, Millis quiet,
                                           const std::function<ProgramOutput()>& output,
                                           const std::function<bool()>& alive)
{
    // A burst per peer before the next peer's turn: each goes on while
    // another's program is busy.
    constexpr size_t kBurst = 32;
    const Clock::time_point start = Clock::now();
    std::vector<GarbagePass> done;
    // The fixed seed makes the shuffled order repeatable with the same library.
    std::mt19937 shuffle(20261215u);
    mbStalled = false;
    while (done.size() < passes || Clock::now() - start < duration) {
        for (PeerMessages& p : mPeers)
            std::shuffle(p.messages.begin(), p.messages.end(), shuffle);
        // Index of each peer's next message; it moves only after a successful Send, so a refused
        // message is tried again next round.
        std::vector<size_t> next(mPeers.size(), 0);
        GarbagePass pass;
        for (bool left = true; left;) {
            left = false;
            bool moved = false;
            for (size_t i = 0; i < mPeers.size(); ++i) {
                PeerMessages& p = mPeers[i];
                for (size_t burst = 0; burst < kBurst && next[i] < p.messages.size(); ++burst) {
                    if (!p.peer->Send(p.messages[next[i]], Millis(0)))
                        break;
                    ++next[i];
                    ++pass.sent;
                    moved = true;
                }
                left = left || next[i] < p.messages.size();
                // Called every round, also for a peer that has sent all its messages.
                p.peer->Pump();
            }
            // Only a round in which no peer could send goes on to the checks below. While messages
            // still move, a pass runs to its end even beyond the deadline.
            if (!left || moved)
                continue;
            if (!alive())
                return done;
            if (Clock::now() - start > deadline) {
                mbStalled = true;
                return done;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // True at the end of the second pass. Output still on its way then counts for the first
        // two passes, which is where CheckGateFigure draws its line. The result is ignored because
        // life and deadline are checked again below.
        if (done.size() == 1)
            (void)WaitQuiet(quiet, start + deadline, output, alive);
        // Time since the start of the run, not of this pass; CheckGateFigure takes the last one as
        // the length of the flood.
        pass.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        pass.output = output();
        done.push_back(pass);
        if (!alive() || Clock::now() - start > deadline)
            break;
    }
    return done;
}

} // namespace testsupport
