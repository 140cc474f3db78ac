#pragma once
// Chooses which 80 of the logic's audio channels (0-254) are metered, builds
// the display-meter map DispMtrs2FpgaMtrs that the meter, loudness and phase
// readers use, and writes the route matrix, the recording and streaming DMA
// sources and the streaming routes.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "SettingsTypes.h"

#include <cstdint>
#include <string>

template <class T> class cSingleton;

// One display meter's input, as the preset names it.
struct FpgaMeterInput_t {
    int32_t slot;
    int32_t inputType;     // SysInputType_e; 11 = unassigned
    int32_t connectorType; // SysIOConnectorType_e
    int32_t cage;
    int32_t inputNo;
    int32_t channel;       // channel within the input, -1 = none
};

struct StreamRoute_t {
    int32_t speakerType; // AudioSpeakerType_e
    int32_t channel;     // logic channel, 255 = unused route
    int16_t gainDb;
};

// Display meter (program x 16 + slot) -> logic meter 0-79, -1 = none: the
// map the matrix builds and the meter, loudness and phase readers follow.
// Process state kept by a singleton (every entry -1 again after
// SingletonRegistry::ResetAll).
int32_t (&DispMtrs2FpgaMtrs())[80];

class cFpgaMatrix : public cFpgaReg
{
public:
    static constexpr int kMeters = 80;
    static constexpr int kNoChannel = 255;

    // Creates the matrix on first call (all meters unassigned, route matrix
    // of program 1 written); null on failure.
    static cFpgaMatrix* GetInstance();
    static cFpgaMatrix* Existing();
    static void DeleteInstance();

    void Reset();
    // 1 when the stored input changed (SDI inputs are always re-evaluated),
    // 0 when unchanged or the meter is outside 0-79.
    int SetMeterInput(int meter, const FpgaMeterInput_t& in);
    int GetFpgaChannelOrderForInput(const FpgaMeterInput_t& in);
    std::string GetFpgaChannelName(int channel);
    // Program 0-4; other programs are refused (1) without writing anything.
    [[nodiscard]] int WriteRouteMatrix(int program);
    void Commit() {}
    const char* GetDispMtrs2FpgaMtrsString() const { return mcMapText; }

    [[nodiscard]] int SetDmaSource(const FpgaMeterInput_t& in);
    [[nodiscard]] int SetStreamingDmaSource(const FpgaMeterInput_t& in);
    [[nodiscard]] int WriteStreamingDmaDefault();
    [[nodiscard]] int EnableDma();
    [[nodiscard]] int DisableDma(uint32_t value);
    [[nodiscard]] int EnableStreamingDma();
    [[nodiscard]] int DisableStreamingDma(uint32_t value);
    [[nodiscard]] int ReadStreamingDmaReg(int* out);
    [[nodiscard]] int SetStreamingRoutes(const StreamRoute_t routes[8]);
    [[nodiscard]] int SetMultiStreamingRoutes(const StreamRoute_t routes[8]);

    FpgaMeterInput_t mMeterInput[kMeters];
    int32_t miChannel[kMeters];
    int32_t miLastChannel = kNoChannel;
    uint8_t muFlag = 0;
    uint32_t StreamIndices3210 = 0x47474747u;
    uint32_t StreamIndices7654 = 0x47474747u;

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cFpgaMatrix>;
    cFpgaMatrix();
    void BuildSelection(uint32_t selection[8]);
    [[nodiscard]] int WriteStream(int stream, const StreamRoute_t* routes, int count, int prefixIndex);
    [[nodiscard]] int WriteDmaChannel(int map, int channel, const char* what);
    [[nodiscard]] int SetDmaEnable(int map, bool enable, uint32_t value, bool streaming);

    char mcMapText[256] = {};
};
