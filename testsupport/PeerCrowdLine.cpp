/*
 * Picks the last finished peer-crowd line out of a program's output and reads its six figures.
 */
#include "testsupport/PeerCrowdLine.h"

#include <cstdio>

namespace testsupport {

namespace {

constexpr char kPrefix[] = "peer-crowd: ";

} // namespace

std::string LastPeerCrowdLine(const std::string& out)
{
    const size_t end = out.rfind('\n');
    if (end == std::string::npos)
        return std::string();
    // The search runs back from the last newline, so a line still being written is passed over.
    const size_t at = out.rfind(kPrefix, end);
    if (at == std::string::npos)
        return std::string();
    // sizeof counts the closing NUL, hence the minus one.
    const size_t from = at + sizeof kPrefix - 1;
    return out.substr(from, out.find('\n', from) - from);
}

std::optional<PeerCrowdFigures> LastPeerCrowdFigures(const std::string& out)
{
    const std::string line = LastPeerCrowdLine(out);
    PeerCrowdFigures f;
    if (line.empty() ||
        std::sscanf(line.c_str(), "made %ld, ended %ld, refused %ld, held %ld, handshake mean %lf ms, longest %lf ms",
                    &f.made, &f.ended, &f.refused, &f.held, &f.meanMs, &f.longestMs) != 6)
        return std::nullopt;
    return f;
}

} // namespace testsupport
