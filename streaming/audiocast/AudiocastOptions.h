#pragma once
// Audiocast's command line (one option group, GLib's option parser):
//   -c/--config       configuration file
//   -z/--pub_ipc      path prefix of the status endpoint (<prefix><n>.ipc)
//   -s/--is_wss       secure WebSocket (the default; the flag only sets it)
//   -i/--stream_id    the stream number (hidden from the help)
//   -t/--mdata_timer  record period in ms for both records

#include "MqEndpoint.h"
#include "MqNames.h"

#include <string>

namespace audiocast {

struct AudiocastOptions
{
    static constexpr const char* kDefaultConfig = "/data/zorvik/confs/Vardo.ExternalMqConf.json";
    std::string config = kDefaultConfig;
    std::string pubIpc = std::string(kMqFolder) + "/" + mqnames::kWebRtcAppPubPrefix;
    bool isWss = true;
    int streamId = 1;
    int mdataTimer = 0;
};

// Parses argv; false with the parser's message in *error.
bool ParseAudiocastOptions(int argc, char** argv, AudiocastOptions* options, std::string* error);

// The record periods one mdata_timer value gives: the meter period takes it
// when 10..60000, the loudness period when 100..60000; otherwise 100.
struct RecordPeriods
{
    int meterMs = 100;
    int loudnessMs = 100;
};
RecordPeriods PeriodsOf(int mdataTimer);

// The status endpoint's name in the message folder ("WebRTCAppPub-<n>.ipc"
// for the default prefix). Empty when the prefix is not a name inside the
// message folder (/run/shm/mq/): the socket is never bound elsewhere.
std::string StatusIpcName(const std::string& prefix, int streamId);

} // namespace audiocast
