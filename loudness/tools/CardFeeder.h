#pragma once
// The analysis card's feed of Cardloud (meter set 1, cluster 1): the card
// hardware manager's raw block "ProbeLuRawData-1" (16 meter peaks and
// powers) carrying a stereo programme on meters 1 and 2, and the application
// server's probe-data switch and preset, which makes those two meters
// cluster 1 and starts the measurement.
//
// The preset goes out on the card's application-server endpoint (TCP 7000
// of the card's address) beside the probe-data switch: Cardloud takes every
// text topic from every text endpoint, and this way the one stand-in that
// confirms the readings also sends what starts them.

#include "BoardFeeder.h"
#include "JsonPublisher.h"

class cCardFeeder : public cBoardFeeder
{
public:
    explicit cCardFeeder(double targetLufs);

    static constexpr int kMeterSet = 1;
    static constexpr int kCluster = 1;

    // Where Cardloud of kMeterSet and kCluster publishes its readings.
    static std::string ResultEndpointOfCardloud();
    // The preset that makes cluster 1 a stereo programme: meter 1 Left and
    // meter 2 Right, embedded SDI channels 1 and 2 of SDI input 1 in slot 1
    // of cage 0, which also clocks the unit.
    static std::string StereoPreset();

protected:
    bool BindPeers() override;
    std::string RawName() const override;
    std::string RawTopic() const override;
    std::string ResultEndpoint() const override { return ResultEndpointOfCardloud(); }
    void SetBlock(const ProgrammeBlock_t& block) override;
    void SendStartCommands() override;

private:
    cJsonPublisher mAppServer;
};
