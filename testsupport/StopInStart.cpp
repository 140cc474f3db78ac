#include "testsupport/StopInStart.h"

#include "testsupport/SchedulingLag.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// True once the moment has come; *putOff notes a time that came before the
// program could take the signal.
bool Reached(cProcess& program, Clock::time_point started, const StopMoment_t& moment, int signal, bool* putOff)
{
    switch (moment.at) {
    case StopMoment_t::At::TakesSignal:
        return CatchesSignal(program.Pid(), signal);
    case StopMoment_t::At::FirstLine:
        return !program.Stdout().empty() || !program.Stderr().empty();
    case StopMoment_t::At::Line:
        return program.Stdout().find(moment.line) != std::string::npos ||
               program.Stderr().find(moment.line) != std::string::npos;
    case StopMoment_t::At::Time:
        if (Clock::now() - started < moment.time)
            return false;
        if (CatchesSignal(program.Pid(), signal))
            return true;
        *putOff = true;
        return false;
    }
    return false;
}

} // namespace

bool CatchesSignal(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::strtoull(line.c_str() + 7, nullptr, 16) >> (signal - 1)) & 1u) != 0;
    }
    return false;
}

std::string StopInStart_t::Describe() const
{
    char text[224];
    if (!sent) {
        std::snprintf(text, sizeof text, "no signal sent: %s", status ? status->Describe().c_str() : "the moment never came");
        return text;
    }
    std::snprintf(text, sizeof text, "signal %.2f s into its start%s, %s %.2f s later (the test's threads %lld ms late)",
                  sentAtS, putOff ? " (once it took the signal)" : "",
                  status ? status->Describe().c_str() : "still running", tookS, static_cast<long long>(lag.count()));
    return text;
}

StopInStart_t StopInStart(cProcess& program, Clock::time_point started, const StopMoment_t& moment, int signal,
                          Millis reach, Millis end)
{
    StopInStart_t result;
    const bool came = WaitUntil(
        [&] { return !program.Running() || Reached(program, started, moment, signal, &result.putOff); }, reach,
        Millis(1));
    const Clock::time_point asked = Clock::now();
    result.sentAtS = SecondsBetween(started, asked);
    result.sent = came && program.Signal(signal);
    if (!result.sent) {
        result.status = program.Status();
        return result;
    }
    cSchedulingLag lag;
    lag.Start();
    result.status = program.WaitExit(end);
    result.tookS = SecondsBetween(asked, Clock::now());
    result.lag = lag.Stop();
    return result;
}

std::optional<double> StopBoundS(Millis lag)
{
    if (!AgainstReleasePrograms())
        return std::nullopt;
    return kSupervisorLimitS + std::chrono::duration<double>(lag).count();
}

std::optional<double> DeadlineLineAfter(const std::string& err, const std::string& program,
                                        std::chrono::system_clock::time_point signalled)
{
    const std::string tag = "|" + program + "|CRITICAL|StopDeadline.cpp|";
    const size_t at = err.find(tag);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t newline = err.rfind('\n', at);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    const std::string stamp = err.substr(begin, at - begin);
    char* end = nullptr;
    const long long ms = std::strtoll(stamp.c_str(), &end, 10);
    if (stamp.empty() || end == nullptr || *end != '\0')
        return std::nullopt;
    const auto since = std::chrono::milliseconds(ms) - signalled.time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

} // namespace testsupport
