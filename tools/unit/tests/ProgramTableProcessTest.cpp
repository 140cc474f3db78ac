// The table of the unit's programs (testsupport/UnitProgram.h), held to how
// the unit starts its programs and to what the real programs do:
//   - each row starts its program as tools/run-unit.sh does: on its board,
//     with its arguments (the interface last), beating with the key the
//     script counts; README.md's "What runs" gives it the same board and
//     options; every program the script keeps running but the streaming
//     publishers has a row;
//   - each program, started as its row says, beats with the row's key and
//     binds exactly the row's endpoints (the socket files new in the message
//     folder, or made anew over another's, and the TCP listeners new in the
//     sandbox) and connects to exactly the row's: once it has bound, a
//     publisher that counts the connections it accepts stands on every
//     other endpoint of the names header (MqNames.h; a port on each of the
//     unit's addresses), but the log sink's and the monitor's pull, where
//     the fakes stand.

#include "ProgramOnBoardTest.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/SocketEvents.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <zmq.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The files of the unit's programs the table names.
const std::vector<std::string> kProgramFiles = {UNIT_PROGRAM_FILES};

constexpr Millis kStart(60000);
constexpr Millis kSettle(30000);
// Settled: no new connection for this long.
constexpr Millis kQuiet(2000);

// What the unit runs that the table leaves out, and why.
const std::map<std::string, const char*> kNotInTheTable = {
    {"Bootprom", "runs once, before the others"},
    {"Regpoke", "runs on demand"},
    {"Audiocast", "a streaming publisher: its process tests give it a media server"},
    {"Cardcast", "a streaming publisher: its process tests give it a media server"},
};

std::string SourceText(const std::string& path)
{
    const char* dir = std::getenv("UNIT_SOURCE_DIR");
    std::ifstream in(std::string(dir != nullptr ? dir : ".") + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// A row's arguments as the unit gives them: the interface last.
std::vector<std::string> UnitArgs(const UnitProgram& p)
{
    std::vector<std::string> args = p.args;
    if (p.boardInterface != nullptr)
        args.insert(args.end(), {"-i", p.boardInterface});
    return args;
}

// ---------------------------------------------------------------------------
// run-unit.sh's start lines and README.md's table

// `start <board> <name> <key> [VAR=value...] -- "${exe[<program>]}" <args>`:
// a program started by run-unit.sh, with a loop's variable replaced by each
// of its values.
struct StartLine
{
    int line;
    std::string board;
    std::string key;
    std::string program;
    std::vector<std::string> args;
};

// The words of a shell line without their quotes, command substitutions
// ("$(panel_args ...)": the display's mode) left out.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    bool inSubstitution = false;
    for (std::string w; in >> w;) {
        w.erase(std::remove(w.begin(), w.end(), '"'), w.end());
        if (w.compare(0, 2, "$(") == 0)
            inSubstitution = true;
        if (!inSubstitution)
            words.push_back(w);
        if (inSubstitution && !w.empty() && w.back() == ')')
            inSubstitution = false;
    }
    return words;
}

std::string Replaced(std::string word, const std::string& name, const std::string& value)
{
    for (const std::string& form : {"${" + name + "}", "$" + name})
        for (size_t at; (at = word.find(form)) != std::string::npos;)
            word.replace(at, form.size(), value);
    return word;
}

// One start line from its words after "start", once for each value of the
// innermost loop around it (a loop over literal words).
void AddStart(int line, const std::vector<std::string>& words, const std::vector<std::string>& loop,
              std::vector<StartLine>* out)
{
    const auto dashes = std::find(words.begin(), words.end(), "--");
    if (words.size() < 3 || dashes == words.end() || dashes + 1 == words.end())
        return;
    const std::regex exe(R"(\$\{exe\[([\w-]+)\]\})");
    std::smatch program;
    if (!std::regex_match(*(dashes + 1), program, exe))
        return;
    const std::vector<std::string> values = loop.size() > 1 ? std::vector<std::string>(loop.begin() + 1, loop.end())
                                                            : std::vector<std::string>{""};
    for (const std::string& value : values) {
        StartLine s{line, words[0], words[2], program[1], {}};
        for (auto w = dashes + 2; w != words.end(); ++w)
            s.args.push_back(loop.empty() ? *w : Replaced(*w, loop[0], value));
        out->push_back(s);
    }
}

std::vector<StartLine> StartLines(const std::string& script)
{
    const std::regex loopLine(R"(^\s*(?:for (\w+) in ([^;]*)|while .*|until .*); do\s*$)");
    const std::regex startLine(R"(^\s*(?:[\w-]+\) )?start (.*)$)");
    std::vector<StartLine> lines;
    // The loops around the line: each its variable, then its values (none
    // when they are not literal words, or it is a while loop).
    std::vector<std::vector<std::string>> loops;
    std::istringstream in(script);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (std::regex_match(line, m, loopLine)) {
            std::vector<std::string> loop = {m[1]};
            const std::vector<std::string> values = Words(m[2]);
            if (m[1].matched && m[2].str().find('$') == std::string::npos)
                loop.insert(loop.end(), values.begin(), values.end());
            loops.push_back(loop);
        } else if (std::regex_match(line, std::regex(R"(^\s*done\b.*)")) && !loops.empty()) {
            loops.pop_back();
        } else if (std::regex_match(line, m, startLine)) {
            const std::string text = m[1].str().substr(0, m[1].str().find(";;"));
            AddStart(number, Words(text), loops.empty() || loops.back().size() < 2 ? std::vector<std::string>{}
                                                                                    : loops.back(),
                     &lines);
        }
    }
    return lines;
}

std::string Shown(const std::vector<StartLine>& lines, const std::string& program)
{
    std::string shown;
    for (const StartLine& s : lines)
        if (s.program == program)
            shown += "  line " + std::to_string(s.line) + ": on " + s.board + ", key \"" + s.key + "\": " +
                     Joined(s.args) + "\n";
    return shown.empty() ? "  (no start line)\n" : shown;
}

TEST(ProgramTableTest, EveryRowStartsItsProgramAsRunUnitDoes)
{
    const std::vector<StartLine> lines = StartLines(SourceText("tools/run-unit.sh"));
    ASSERT_FALSE(lines.empty()) << "no start line in tools/run-unit.sh";
    for (const UnitProgram& p : UnitPrograms()) {
        const std::vector<std::string> args = UnitArgs(p);
        const StartLine* same = nullptr;
        for (const StartLine& s : lines)
            if (s.program == p.name && s.args == args)
                same = &s;
        if (same == nullptr) {
            ADD_FAILURE() << "run-unit.sh never starts " << p.name << " with its row's arguments \"" << Joined(args)
                          << "\"; it starts it:\n"
                          << Shown(lines, p.name);
            continue;
        }
        EXPECT_EQ(same->board, p.board) << p.name << ", run-unit.sh's line " << same->line;
        // A program whose beats the script does not count has no key there.
        if (!same->key.empty()) {
            EXPECT_EQ(same->key, p.beat) << p.name << ", run-unit.sh's line " << same->line;
        }
    }
}

TEST(ProgramTableTest, EveryProgramTheUnitKeepsRunningHasARow)
{
    std::smatch m;
    const std::string script = SourceText("tools/run-unit.sh");
    ASSERT_TRUE(std::regex_search(script, m, std::regex(R"(\nprograms=\(([^)]*)\))")))
        << "no programs=(...) in tools/run-unit.sh";
    for (const std::string& name : Words(m[1])) {
        if (kNotInTheTable.count(name) != 0)
            continue;
        bool row = false;
        for (const UnitProgram& p : UnitPrograms())
            row = row || name == p.name;
        EXPECT_TRUE(row) << "run-unit.sh runs " << name << ", which has no row";
    }
}

// README's options match a row's when they agree word by word, its "N"
// standing for a number ("-c N": any cluster).
bool SameOptions(const std::string& readme, const std::vector<std::string>& args)
{
    const std::vector<std::string> words = Words(readme);
    if (words.size() != args.size())
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] != args[i] &&
            !(words[i] == "N" && !args[i].empty() && args[i].find_first_not_of("0123456789") == std::string::npos))
            return false;
    return true;
}

std::vector<std::string> Ticked(const std::string& cell)
{
    std::vector<std::string> out;
    const std::regex ticked("`([^`]*)`");
    for (std::sregex_iterator i(cell.begin(), cell.end(), ticked), end; i != end; ++i)
        out.push_back((*i)[1]);
    return out;
}

TEST(ProgramTableTest, ReadmeGivesEveryRowItsBoardAndOptions)
{
    const std::string readme = SourceText("README.md");
    const size_t table = readme.find("What runs, with the options the boards' start-up gives them:");
    ASSERT_NE(table, std::string::npos) << "README.md has no table of what runs";
    // | Board | Program | Instance and options |
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(readme.substr(table));
    for (std::string line; std::getline(in, line) && (rows.size() < 3 || line.compare(0, 1, "|") == 0);) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, '|');)
            cells.push_back(cell);
        if (cells.size() == 4) // before the first bar, then the three cells
            rows.push_back({cells[1], cells[2], cells[3]});
    }
    for (const UnitProgram& p : UnitPrograms()) {
        const std::vector<std::string>* row = nullptr;
        for (const std::vector<std::string>& r : rows) {
            const std::vector<std::string> names = Ticked(r[1]);
            if (std::find(names.begin(), names.end(), p.name) != names.end())
                row = &r;
        }
        if (row == nullptr) {
            ADD_FAILURE() << "README.md's table of what runs has no row of " << p.name;
            continue;
        }
        EXPECT_EQ(Words((*row)[0]), std::vector<std::string>{p.board}) << p.name;
        bool same = false;
        for (const std::string& options : Ticked((*row)[2]))
            same = same || SameOptions(options, UnitArgs(p));
        EXPECT_TRUE(same) << "README.md gives " << p.name << " \"" << (*row)[2] << "\", its row \""
                          << Joined(UnitArgs(p)) << "\"";
    }
}

// ---------------------------------------------------------------------------
// What the real programs connect to, bind and beat with

// Every endpoint of the names header, as a program could reach it: a local
// name (a prefix completed for meter sets and probes 0 and 1 and meter set
// 1's cluster 1) or a port (a base with 0 and 1 added) on each of the
// unit's addresses. Not the log sink's and the monitor's pull: the fakes
// stand there.
std::vector<Where> NamedEndpoints()
{
    using namespace mqnames;
    const std::set<std::string> fakes = {"kLoggerSink", "kLoggerSinkTcpPort", "kHbMonPull", "kHbMonPullPort"};
    const std::string header = SourceText("Middleware/Common/AppLib/Include/MqNames.h");
    std::vector<Where> out;
    const std::regex name(R"re(constexpr const char\* (k\w+) = "([^"%]+)";)re");
    for (std::sregex_iterator i(header.begin(), header.end(), name), end; i != end; ++i) {
        const std::string constant = (*i)[1], value = (*i)[2];
        if (fakes.count(constant) != 0)
            continue;
        if (value.size() > 4 && value.compare(value.size() - 4, 4, kIpcSuffix) == 0)
            out.push_back(Ipc(value));
        else if (constant.size() > 9 && constant.compare(constant.size() - 9, 9, "PubPrefix") == 0)
            for (const char* rest : {"0.ipc", "1.ipc", "m1c1.ipc"})
                out.push_back(Ipc(value + rest));
    }
    const std::regex port(R"(constexpr unsigned (k\w+Port(Base)?) = (\d+);)");
    for (std::sregex_iterator i(header.begin(), header.end(), port), end; i != end; ++i) {
        if (fakes.count((*i)[1]) != 0)
            continue;
        const unsigned number = unsigned(std::stoul((*i)[3]));
        for (const char* address : {kMainBoardAddress, kOptionCardAddress, kLocalHostAddress})
            for (unsigned added = 0; added <= ((*i)[2].matched ? 1u : 0u); ++added)
                out.push_back(Tcp(address, number + added));
    }
    return out;
}

// A publisher bound on one endpoint that counts the connections it takes.
struct Counter
{
    explicit Counter(Where at) : where(std::move(at)) {}
    Where where;
    cRawZmqSocket pub{ZMQ_XPUB};
    cSocketEvents events{pub.Handle()};
};

// The socket files in the message folder, each with its inode.
std::map<std::string, ino_t> SocketFiles()
{
    std::map<std::string, ino_t> files;
    const std::string folder = MqIpcFolder();
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            struct stat st;
            if (lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
                files[e->d_name] = st.st_ino;
        }
        closedir(dir);
    }
    return files;
}

// The listening IPv4 TCP sockets of this network namespace, as endpoints.
std::set<std::string> TcpListeners()
{
    std::set<std::string> out;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line); // the heading
    while (std::getline(in, line)) {
        unsigned address = 0, port = 0, state = 0;
        if (std::sscanf(line.c_str(), " %*d: %8X:%4X %*8X:%*4X %2X", &address, &port, &state) != 3 || state != 0x0A)
            continue;
        // The kernel writes the address's bytes in memory order.
        char dotted[16];
        std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                      (address >> 16) & 0xFF, address >> 24);
        out.insert(MqTcpEndpoint(dotted, port));
    }
    return out;
}

// The sockets bound in the sandbox: the message folder's files, the TCP
// listeners.
struct Sockets
{
    std::map<std::string, ino_t> files;
    std::set<std::string> listeners;
};

Sockets BoundNow()
{
    return {SocketFiles(), TcpListeners()};
}

// The endpoints bound since `before`: socket files new or made anew (a
// local bind takes the name over), listeners new.
std::set<std::string> BoundSince(const Sockets& before)
{
    std::set<std::string> out;
    for (const auto& [name, inode] : SocketFiles()) {
        const auto was = before.files.find(name);
        if (was == before.files.end() || was->second != inode)
            out.insert(MqIpcEndpoint(name.c_str()));
    }
    for (const std::string& listener : TcpListeners())
        if (before.listeners.count(listener) == 0)
            out.insert(listener);
    return out;
}

std::string Listed(const std::set<std::string>& endpoints)
{
    std::string text;
    for (const std::string& e : endpoints)
        text += "  " + e + "\n";
    return text;
}

// The endpoints of one set that the other lacks.
std::set<std::string> Beyond(const std::set<std::string>& these, const std::set<std::string>& those)
{
    std::set<std::string> out;
    for (const std::string& e : these)
        if (those.count(e) == 0)
            out.insert(e);
    return out;
}

std::set<std::string> EndpointsOf(const std::vector<Where>& wheres)
{
    std::set<std::string> out;
    for (const Where& w : wheres)
        out.insert(w.Endpoint());
    return out;
}

class ProgramTableProcessTest : public cProgramOnBoardTest, public ::testing::WithParamInterface<UnitProgram>
{
protected:
    // The counting publishers' ports are let go before the next program
    // starts, which may bind one of them: libzmq's I/O thread closes a
    // listener a moment after its socket (testsupport/RawZmqSocket.h).
    void TearDown() override
    {
        cProgramOnBoardTest::TearDown();
        std::set<std::string> ports;
        for (auto& c : mCounters)
            if (!c->where.address.empty())
                ports.insert(c->where.Endpoint());
        mCounters.clear();
        const auto released = [&] {
            for (const std::string& listener : TcpListeners())
                if (ports.count(listener) != 0)
                    return false;
            return true;
        };
        EXPECT_TRUE(WaitUntil(released, kSettle)) << "a counting publisher's port is still taken";
    }

    // A counting publisher on every named endpoint but those bound.
    void StartCounters(const std::set<std::string>& bound)
    {
        std::set<std::string> taken = bound;
        for (const Where& where : NamedEndpoints()) {
            const std::string endpoint = where.Endpoint();
            if (!taken.insert(endpoint).second)
                continue;
            mCounters.push_back(std::make_unique<Counter>(where));
            ASSERT_TRUE(mCounters.back()->events.Ready() && mCounters.back()->pub.Bind(endpoint)) << endpoint;
        }
    }

    // The endpoints a connection came to; *accepted the connections.
    std::set<std::string> Connected(long* accepted = nullptr)
    {
        std::set<std::string> out;
        long n = 0;
        for (auto& c : mCounters) {
            c->events.Pump();
            n += c->events.Accepted();
            if (c->events.Accepted() > 0)
                out.insert(c->where.Endpoint());
        }
        if (accepted != nullptr)
            *accepted = n;
        return out;
    }

    // Two beats more, then what `read` gives unchanged for kQuiet.
    template <class Read> bool Settled(const UnitProgram& p, Read read)
    {
        using Clock = std::chrono::steady_clock;
        const size_t beats = mHbMon.CountBeats(p.beat);
        auto last = read();
        Clock::time_point changed = Clock::now();
        return WaitUntil(
            [&] {
                auto now = read();
                if (now != last) {
                    last = now;
                    changed = Clock::now();
                }
                return mHbMon.CountBeats(p.beat) >= beats + 2 && Clock::now() - changed > kQuiet;
            },
            kSettle);
    }

    std::vector<std::unique_ptr<Counter>> mCounters;
};

TEST_P(ProgramTableProcessTest, ItConnectsToBindsAndBeatsWithWhatItsRowSays)
{
    const UnitProgram& p = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartBed(p)); // a counting publisher stands at the monitor's publisher
    const Sockets fakes = BoundNow();

    // The program binds what it binds at its start with nobody in its way;
    // then the counting publishers stand everywhere else, and its
    // subscribers, which try again every tenth of a second, connect.
    cProcess::Options options;
    options.env = p.Env();
    ASSERT_TRUE(mProgram.Start(p.Argv(kProgramFiles), options)) << mProgram.StartError();
    ASSERT_TRUE(mHbMon.WaitForBeat(p.beat, kStart)) << "no beat with the row's key " << p.beat << "\n"
                                                   << mProgram.Describe();
    ASSERT_TRUE(Settled(p, [&] { return BoundSince(fakes); })) << mProgram.Describe();
    std::set<std::string> bound = BoundSince(fakes);
    ASSERT_NO_FATAL_FAILURE(StartCounters(bound));
    const Sockets counted = BoundNow();
    ASSERT_TRUE(Settled(p, [&] {
        long accepted = 0;
        Connected(&accepted);
        return accepted;
    })) << mProgram.Describe();
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    const std::set<std::string> connected = Connected();
    // A bind made later, also one over a counting publisher's name.
    for (const std::string& late : BoundSince(counted))
        bound.insert(late);
    std::printf("%s: connects to %zu endpoints, binds %zu (%zu endpoints watched)\n", p.name, connected.size(),
                bound.size(), mCounters.size());

    const std::set<std::string> connects = EndpointsOf(p.connects), binds = EndpointsOf(p.binds);
    EXPECT_EQ(Listed(Beyond(connected, connects)), "") << p.name << " connects there; its row lacks it";
    EXPECT_EQ(Listed(Beyond(connects, connected)), "") << p.name << "'s row lists it; the program never connected";
    EXPECT_EQ(Listed(Beyond(bound, binds)), "") << p.name << " binds there; its row lacks it";
    EXPECT_EQ(Listed(Beyond(binds, bound)), "") << p.name << "'s row lists it; the program never bound it";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTableProcessTest, ::testing::ValuesIn(UnitPrograms()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
