#pragma once
// The meter-data message: "MeterData" (Rackd, the unit's meters) and
// "ProbeMeterData-<n>" (a probe's meters, from Rackd or the analysis card's
// Cardd), read by the front panels, the stream publishers and the unit's
// tools. Writers and readers take its form from here.
//
// After the topic frame come six frames, each number little-endian
// (MqLittleEndian.h):
//   1 peak levels      16 x int16, hundredths of a dB (kNoSignal: none)
//   2 average levels   16 x int16, likewise
//   3 phase            uint32, bit j: meter pair 2j, 2j+1 out of phase
//   4 clock lock       uint32, 1 when the levels are live
//   5 valid sources    uint32, bit i: meter i has a source
//   6 preset count     uint32, channels of the recalled preset
// A reader that needs only the first frames checks them (HasFrames) and
// reads them with ReadLevels and ReadWord; Decode takes the whole record.

#include "MqPubHandler.h" // MqBytes
#include "MqSubscriber.h" // MqMessage

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MqMeterData
{
public:
    static constexpr size_t kMeters = 16;
    static constexpr int16_t kNoSignal = -9900; // -99.00 dB

    // Frame numbers, counted with the topic as frame 0.
    enum eFrame : size_t { kPeak = 1, kAverage, kPhase, kClockLock, kValidSources, kPresetCount };
    // Frames after the topic.
    static constexpr size_t kFrames = 6;
    static constexpr size_t kLevelsSize = kMeters * sizeof(int16_t);
    static constexpr size_t kWordSize = sizeof(uint32_t);
    // The size of frame `frame` (1..kFrames); 0 for any other number.
    static constexpr size_t FrameSize(size_t frame)
    {
        return frame == kPeak || frame == kAverage ? kLevelsSize : frame >= kPhase && frame <= kFrames ? kWordSize : 0;
    }

    struct Record
    {
        int16_t peak[kMeters];
        int16_t average[kMeters];
        uint32_t phase;
        uint32_t clockLock;
        uint32_t validSources;
        uint32_t presetCount;
    };

    // The frames of one message carrying `record`, to send after the topic
    // (Frames(): kFrames entries, valid as long as this object).
    explicit MqMeterData(const Record& record);
    MqMeterData(const MqMeterData&) = delete;
    MqMeterData& operator=(const MqMeterData&) = delete;
    const MqBytes* Frames() const { return mFrames; }

    // A levels frame (kLevelsSize bytes) into levels; a word frame
    // (kWordSize bytes). The caller has checked the frame's size.
    static void ReadLevels(const std::string& frame, int16_t (&levels)[kMeters]);
    static uint32_t ReadWord(const std::string& frame);

    // True when frames 1..last of message (the topic first) are there, each
    // at its size.
    [[nodiscard]] static bool HasFrames(const MqMessage& message, size_t last);

    // The record of a message's frames, the topic first: true, with *out
    // filled, when frames 1..kFrames are there at their sizes (frames after
    // them are not read); false, with *out untouched, otherwise.
    [[nodiscard]] static bool Decode(const std::vector<std::string>& frames, Record* out);

private:
    uint8_t mPeak[kLevelsSize];
    uint8_t mAverage[kLevelsSize];
    uint8_t mWords[4][kWordSize];
    MqBytes mFrames[kFrames];
};
