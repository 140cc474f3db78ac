// unit-dolbydecoder: stands in for the Dolby decoder, the service outside the
// unit that decodes the Dolby stream of the monitored pair and reports what
// it decodes. It publishes "DolbyMetadataEvent" on dlbMetadataPub.ipc (where
// Metaview reads it, which passes the decoder status on to Codecview and the
// menu) and on TCP 2002 of 127.0.0.1, and "DolbyPersonalizationDataEvent"
// on TCP 2004 of 127.0.0.1 (Metaview's visualiser).
//
//   unit-dolbydecoder [--cycle SECONDS]
//
// By default it follows the main board's logic: it is locked while the first
// Dolby detection set reports pair 1, and each lock starts the next item of
// its programme (DolbyDecoderProgramme.h: 5.1, Atmos 7.1.4, Dolby E 5.1+2,
// stereo); unlocked it reports PCM. The board is the simulated one under
// UNIT_ROOT (UNIT_SIM=1, UNIT_SIM_BOARD=main). With --cycle it needs no
// board: always locked, the next item every SECONDS.
//
// Metadata goes out once a second and at once when the stream changes; the
// presentation data five times a second while objects move, else once a
// second. It prints each change of stream. SIGINT or SIGTERM ends it
// (status 0); a board it cannot read ends it with status 1.

#include "DolbyDecoderProgramme.h"
#include "DolbyStreamSource.h"

#include "FpgaCore.h"
#include "FpgaDolbyDetect.h"
#include "MqNames.h"
#include "MqPubHandler.h"
#include "MqSignals.h"
#include "MqSock.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kTick(100);
constexpr milliseconds kMetadataEvery(1000);
constexpr milliseconds kMovingObjectsEvery(200);
constexpr milliseconds kStillEvery(1000);
// Pair 1 in a detection set's status word.
constexpr uint32_t kPair1 = 1u;

struct Sockets_t
{
    MqSockPtr metadata;
    MqSockPtr presentations;
};

bool Bind(Sockets_t* s)
{
    using namespace mqnames;
    s->metadata.reset(MqPubHandler::BindMqOverIpc(kDlbMetadataPub, nullptr));
    if (!s->metadata || MqPubHandler::BindMqOverTcp(kLocalHostAddress, kDolbyMetadataPort, s->metadata.get()) == nullptr)
        return false;
    s->presentations.reset(MqPubHandler::BindMqOverTcp(kLocalHostAddress, kDolbyPersonalizationPort, nullptr));
    return s->presentations != nullptr;
}

void SendMetadata(const Sockets_t& s, const DolbyStream_t& stream)
{
    const std::string frame = stream.locked
                                  ? cDolbyDecoderProgramme::Metadata(cDolbyDecoderProgramme::ItemAt(stream.position))
                                  : cDolbyDecoderProgramme::PcmMetadata();
    const MqBytes bytes{frame.data(), frame.size()};
    MqPubHandler::SendBinaryFrames(s.metadata.get(), mqnames::kTopicDolbyMetadataEvent, &bytes, 1);
}

void SendPresentations(const Sockets_t& s, const DolbyStream_t& stream, Clock::time_point now)
{
    const uint64_t ms = static_cast<uint64_t>(
        std::chrono::duration_cast<milliseconds>(now - stream.since).count());
    const std::vector<std::string> frames =
        stream.locked ? cDolbyDecoderProgramme::Presentations(cDolbyDecoderProgramme::ItemAt(stream.position), ms)
                      : cDolbyDecoderProgramme::NoPresentations();
    std::vector<MqBytes> bytes;
    bytes.reserve(frames.size());
    for (size_t i = 1; i < frames.size(); ++i)
        bytes.push_back({frames[i].data(), frames[i].size()});
    MqPubHandler::SendBinaryFrames(s.presentations.get(), frames[0].c_str(), bytes.data(), bytes.size());
}

bool MovingObjects(const DolbyStream_t& stream)
{
    return stream.locked && cDolbyDecoderProgramme::ItemAt(stream.position) == DolbyItem_e::Atmos714;
}

void Announce(const DolbyStream_t& stream)
{
    if (stream.locked)
        std::printf("unit-dolbydecoder: decoding %s\n",
                    cDolbyDecoderProgramme::NameOf(cDolbyDecoderProgramme::ItemAt(stream.position)));
    else
        std::printf("unit-dolbydecoder: no Dolby stream on pair 1: PCM\n");
    std::fflush(stdout);
}

// Set 0's detection status word: pair 1 is bit 0.
bool ReadPair1(bool* pair1)
{
    int word = 0;
    if (cFpgaDolbyDetect::GetInstance()->ReadDetectStatus(&word, false) != 0)
        return false;
    *pair1 = (static_cast<uint32_t>(word) & kPair1) != 0;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    long cycle = 0;
    if (argc == 3 && std::strcmp(argv[1], "--cycle") == 0) {
        char* end = nullptr;
        cycle = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || cycle < 1 || cycle > 86400)
            cycle = -1;
    } else if (argc != 1) {
        cycle = -1;
    }
    if (cycle < 0) {
        std::fprintf(stderr, "usage: %s [--cycle SECONDS]\n", argv[0]);
        return 2;
    }
    // Before the first socket: CZMQ's own handler would swallow the stop.
    MqInstallStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    cDolbyStreamSource source = cycle > 0 ? cDolbyStreamSource::Cycling(milliseconds(cycle * 1000), Clock::now())
                                          : cDolbyStreamSource::Following(ReadPair1);
    if (source.Follows() && cFpgaCore::GetInstance()->GetFd() < 0) {
        std::fprintf(stderr, "unit-dolbydecoder: the main board's logic cannot be opened\n");
        return 1;
    }
    Sockets_t sockets;
    if (!Bind(&sockets)) {
        std::fprintf(stderr, "unit-dolbydecoder: cannot bind its endpoints\n");
        return 1;
    }
    std::printf("unit-dolbydecoder: publishing; %s\n",
                source.Follows() ? "locked while the main board detects Dolby on pair 1"
                                 : "its own cycle of programme items");
    DolbyStream_t stream;
    Clock::time_point nextMetadata = Clock::now();
    Clock::time_point nextPresentations = nextMetadata;
    bool first = true;
    for (Clock::time_point tick = Clock::now(); !MqStopRequested(); tick += kTick) {
        const Clock::time_point now = Clock::now();
        const DolbyStream_t before = stream;
        if (!source.Next(now, &stream)) {
            std::fprintf(stderr, "unit-dolbydecoder: the main board's Dolby detection cannot be read\n");
            return 1;
        }
        if (first || StreamChanged(before, stream)) {
            Announce(stream);
            nextMetadata = nextPresentations = now;
            first = false;
        }
        if (now >= nextMetadata) {
            SendMetadata(sockets, stream);
            nextMetadata = now + kMetadataEvery;
        }
        if (now >= nextPresentations) {
            SendPresentations(sockets, stream, now);
            nextPresentations = now + (MovingObjects(stream) ? kMovingObjectsEvery : kStillEvery);
        }
        std::this_thread::sleep_until(tick + kTick);
    }
    return 0;
}
