/*
 * Gathers a measurement record and the calling program's own trailing values into one int16 array
 * and sends it as a single message on the data socket.
 */
#include "LoudnessPublisher.h"

#include "LoudnessFrames.h"

#include <algorithm>

Logger* cLoudnessPublisher::mpLogger = nullptr;
LogLevel_e cLoudnessPublisher::mLogLevel = MsgLevel_Info;

bool cLoudnessPublisher::SendReadings(const LoudnessData_t& data, std::initializer_list<int16_t> trailing)
{
    const int16_t readings[] = {data.MaxMomentary, data.Momentary, data.ShortTerm,   data.Integrated,
                                data.Lra,          data.Program,   data.MaxTruePeak, data.TruePeak};
    constexpr size_t kReadings = sizeof(readings) / sizeof(readings[0]);
    // Checked before the copy, because values has room for only 8 readings plus 8 trailing values.
    if (trailing.size() > kMaxTrailing)
        return false;
    int16_t values[kReadings + kMaxTrailing];
    std::copy(std::begin(readings), std::end(readings), values);
    std::copy(trailing.begin(), trailing.end(), values + kReadings);
    return SendLoudnessFrames(mpLuDataPubSocket.get(), values, kReadings + trailing.size());
}
