#pragma once
// Cardcast's command line (one option group, GLib's option parser):
//   -c/--config         configuration file
//   -i/--zmq_id         the unit's probe number (hidden from the help)
//   -f/--video_format   -d/--video_dev_name   accepted and kept
//   -w/--width  -h/--height  -b/--bitrate     initial video output
//   -m/--mdtimer  -l/--ldtimer               record periods in ms

#include <string>

namespace cardcast {

struct CardcastOptions
{
    static constexpr const char* kDefaultConfig = "/data/zorvik/confs/Vardo.ExternalMqConf.json";

    std::string config = kDefaultConfig;
    bool configGiven = false; // -c was on the command line
    int zmqId = 1;
    std::string videoFormat = "NV12";
    std::string videoDevice = "/dev/video0";
    int width = -1;
    int height = -1;
    int bitrate = -1;
    int meterPeriodMs = 100;
    int loudnessPeriodMs = 100;
};

// Parses argv; false with the parser's message in *error.
bool ParseCardcastOptions(int argc, char** argv, CardcastOptions* options, std::string* error);

// A record period: the value when 100..60000, else the current one.
int RecordPeriod(int requested, int current);

} // namespace cardcast
