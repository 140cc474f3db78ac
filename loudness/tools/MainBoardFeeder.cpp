/*
 * Supplies the main-board parts of the feeder: one true peak and one power per block, and start
 * commands sent through two publishers. The base class calls SetBlock for each 100 ms block and
 * SendStartCommands while valid readings are absent.
 */
#include "MainBoardFeeder.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "PowerScale.h"
#include "ProbeDataSwitch.h"

namespace {

constexpr uint32_t kMeterSet = 0;
constexpr uint32_t kCluster = 1;

} // namespace

cMainBoardFeeder::cMainBoardFeeder(double targetLufs) : cBoardFeeder("main", "Loudd", targetLufs, 0.0)
{
    // Set once here, since the later Prepare calls pass only the meter set.
    mDocuments.SetClusterId(kCluster);
}

std::string cMainBoardFeeder::ResultEndpointOfLoudd()
{
    return MqIpcEndpoint(mqnames::kLc1LoudnessDataPub);
}

// A failed local bind skips the TCP one, and the publisher's message names whichever endpoint
// failed.
bool cMainBoardFeeder::BindPeers()
{
    // The hardware manager's states socket is local and on TCP port 2000.
    if (!mHwmStates.BindIpc(mqnames::kHwmStates) ||
        !mHwmStates.BindTcp(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort)) {
        msError = mHwmStates.Error();
        return false;
    }
    if (!mAppServer.BindIpc(mqnames::kAppServer)) {
        msError = mAppServer.Error();
        return false;
    }
    return true;
}

std::string cMainBoardFeeder::RawName() const
{
    return mqnames::kProg1LoudnessDataPub;
}

std::string cMainBoardFeeder::RawTopic() const
{
    return mqnames::kTopicLoudnessDspData;
}

void cMainBoardFeeder::SetBlock(const ProgrammeBlock_t& block)
{
    // PeakSample stays below full scale, so it fits the 16-bit word.
    mRaw.SetMainBoardBlock(static_cast<uint16_t>(PeakSample(block.truePeak)),
                           BlockPower(block.loudness, cPowerScale::kMainBoardC));
}

void cMainBoardFeeder::SendStartCommands()
{
    mAppServer.Publish(mqnames::kTopicMXProbeInputDataCmd, cProbeDataSwitch::Document(true).c_str());
    // The cluster document goes out before the START command. Each is published before the next is
    // prepared, and a null document is skipped without holding back the other.
    const char* cluster = mDocuments.PrepareLuClusterJsonStr(LU_CMD_START, true, kMeterSet);
    if (cluster != nullptr)
        mHwmStates.Publish(mqnames::kTopicHwmSetLoudnessCluster, cluster);
    const char* command = mDocuments.PrepareLuCmdJsonStr(LU_CMD_START, false, true, kMeterSet);
    if (command != nullptr)
        mHwmStates.Publish(mqnames::kTopicHwmLoudnessCmd, command);
}
