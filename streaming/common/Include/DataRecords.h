#pragma once
// The text records the publishers send to the media server's viewers on the
// data channel. Each is one JSON object written by a JSON writer, between
// two single quotes as the viewers expect them ("'{...}'").
//
// A relayed message text goes in as JSON when it is a JSON text, otherwise as
// a JSON string, so every record parses. A record longer than its limit (2047
// characters for the periodic and error records, 1023 for the others) is not
// made: the functions then return an empty text, which is not sent.

#include <cstddef>
#include <cstdint>
#include <string>

namespace records {

constexpr size_t kPeriodicLimit = 2047;
constexpr size_t kRelayLimit = 1023;

// Loudness values in the order MaxMomentary, Momentary, ShortTerm,
// Integrated, Lra, Program (tenths of a LU), MaxTruePeak, TruePeak
// (hundredths of a dB).
constexpr size_t kLoudnessValues = 8;

// {"ty":"md","p":[…],"a":[…],"ph":n}: `count` peaks and averages.
std::string MeterRecord(const int16_t* peaks, const int16_t* averages, size_t count, uint32_t phase);
// {"ty":"lud","clid":c,"mmt":…,"mt":…,"st":…,"int":…,"lra":…,"prog":…,
//  "mtp":…,"tp":…,"vs":…,"cm":…}
std::string ClusterLoudnessRecord(int cluster, const int16_t* values, int16_t validSource, int16_t command);
// {"ty":"lud","mmt":…,…,"tp":…}: one loudness source.
std::string LoudnessRecord(const int16_t* values);

struct SignalStatus
{
    int clockSignalStatus = -1;
    std::string signalStatus;
    int hdr = 0;
    int bitrate = -1;
    int width = -1;
    int height = -1;
};
// {"ty":"stsrc","sid":…,"m":{"ClockSignalStatus":…,"SignalStatusStr":…,
//  "Hdr":…,"OutBitrate":…,"OutResolution":"<w>x<h>"}}
std::string SignalStatusRecord(const std::string& sid, const SignalStatus& status);
// {"ty":<type>,"sid":…,<key>:<text>} for luclid, lusrc, lucmd (key "m"),
// lucfg (key "cfg"), dolbySt and the main board's stsrc.
std::string RelayRecord(const char* type, const std::string& sid, const char* key, const std::string& text);
// {"ty":"err","sid":…,"m":<message>,"dbg":<detail as a string>}
std::string ErrorRecord(const std::string& sid, const std::string& message, const std::string& detail);

// The text cut to valid UTF-8: bytes that do not form a character become
// '?'. Records and status messages only carry valid texts.
std::string ValidUtf8(const std::string& text);

} // namespace records
