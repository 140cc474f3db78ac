#pragma once
// The main board's feed of Loudd (meter set 0): the hardware manager's
// weighted programme block "LoudnessDspData" (one true peak, one power), its
// loudness cluster and START documents on its states socket, and the
// application server's probe-data switch.

#include "BoardFeeder.h"
#include "JsonPublisher.h"

#include "JsonCreateLuMessages.h"

class cMainBoardFeeder : public cBoardFeeder
{
public:
    explicit cMainBoardFeeder(double targetLufs);

    // Where Loudd of meter set 0 publishes its readings.
    static std::string ResultEndpointOfLoudd();

protected:
    bool BindPeers() override;
    std::string RawName() const override;
    std::string RawTopic() const override;
    std::string ResultEndpoint() const override { return ResultEndpointOfLoudd(); }
    void SetBlock(const ProgrammeBlock_t& block) override;
    void SendStartCommands() override;

private:
    cJsonPublisher mHwmStates;
    cJsonPublisher mAppServer;
    cLuSettingsCreater mDocuments;
};
