// unit-appserver: stands in for the application servers of both boards, the
// service outside the unit that recalls presets and relays the operator's
// settings. It binds the main board's publisher (appServer.ipc in the main
// board's message folder, TCP 7000 of 169.254.2.2) and the card's (TCP 7000
// of 169.254.2.3).
//
//   unit-appserver --control FIFO
//
// At start it switches the probe data on, recalls preset 1 (to Rackd, and as
// the probe's input matrix to Rackd and Cardd), sets the volume
// to 50 % and starts the loudness measurement of meter set 0, and sends the
// same again every 2 s for 10 s, so a program that joins late still gets it.
// Then it reads commands, one a line, from the named pipe FIFO:
//   preset N            recall preset N (1..4: 8, 4, 2 or 1 clusters of the card's 16 meters)
//   volume P            volume P % (0..100)
//   mute on|off
//   loudness start|stop meter set 0 (main board) and 1 (card)
//   resend              send the current preset and settings again
// Each command is answered on standard output. UNIT_ROOT must be the main
// board's run root. SIGINT or SIGTERM ends it (status 0).

#include "AppCommand.h"
#include "ControlPipe.h"
#include "JsonPublisher.h"
#include "RepeatedSend.h"

#include "JsonCreateLuMessages.h"
#include "MqNames.h"
#include "MqPublishers.h"
#include "MqSignals.h"
#include "ProbeDataSwitch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The state at start, then every 2 s: six sends in all.
constexpr int kStartSends = 6;
constexpr std::chrono::milliseconds kResendPeriod(2000);

class cAppServer
{
public:
    bool Start()
    {
        return Bound(mMain.BindIpc(mqnames::kAppServer), mMain) &&
               Bound(mMain.BindTcp(mqnames::kMainBoardAddress, mqnames::kAppServerPort), mMain) &&
               Bound(mCard.BindTcp(mqnames::kOptionCardAddress, mqnames::kAppServerPort), mCard);
    }

    void Apply(const AppCommand_t& command)
    {
        switch (command.kind) {
        case AppCommand_t::Kind::Preset:
            mState.preset = command.value;
            break;
        case AppCommand_t::Kind::Volume:
            mState.volume = command.value;
            break;
        case AppCommand_t::Kind::Mute:
            mState.mute = command.value != 0;
            break;
        case AppCommand_t::Kind::Loudness:
            mState.loudness = command.value != 0;
            break;
        case AppCommand_t::Kind::Resend:
            break;
        }
        SendAll(command.kind);
    }

    // Everything, as after a start or a program's return.
    void SendAll(AppCommand_t::Kind only = AppCommand_t::Kind::Resend)
    {
        const bool all = only == AppCommand_t::Kind::Resend;
        if (all) {
            const std::string on = cProbeDataSwitch::Document(true);
            mMain.Publish(mqnames::kTopicMXProbeInputDataCmd, on.c_str());
            mCard.Publish(mqnames::kTopicMXProbeOptInputDataCmd, on.c_str());
        }
        if (all || only == AppCommand_t::Kind::Preset) {
            // The probe's input matrix goes to both hardware managers: Rackd
            // routes the probe bank's logic meters from it and tells the card
            // which of them carry the card's meters.
            const std::string preset = MainPreset(mState.preset);
            const std::string matrixTopic = mqnames::kTopicAppProbeIOMatrixStreamPrefix + std::string("1");
            mCard.Publish(matrixTopic, preset.c_str());
            mMain.Publish(matrixTopic, preset.c_str());
            mMain.Publish(mqnames::kTopicAppPresetConfiguration, preset.c_str());
        }
        if (all || only == AppCommand_t::Kind::Volume || only == AppCommand_t::Kind::Mute)
            mMain.Publish(mqnames::kTopicAppVolume, VolumeDocument(mState).c_str());
        if (all || only == AppCommand_t::Kind::Loudness)
            SendLoudness();
    }

    const std::string& Error() const { return msError; }

private:
    bool Bound(bool ok, const cJsonPublisher& publisher)
    {
        if (!ok)
            msError = publisher.Error();
        return ok;
    }

    void SendLoudness()
    {
        const LuCmd_e command = mState.loudness ? LU_CMD_START : LU_CMD_STOP;
        mDocuments.SetClusterId(1);
        for (uint32_t set : {0u, 1u}) {
            cJsonPublisher& to = set == 0 ? mMain : mCard;
            if (const char* cluster = mDocuments.PrepareLuClusterJsonStr(command, true, set))
                to.Publish(mqnames::kTopicAppSetLoudnessCluster, cluster);
            if (const char* text = mDocuments.PrepareLuCmdJsonStr(command, false, true, set))
                to.Publish(mqnames::kTopicAppLoudnessCmd, text);
        }
    }

    cJsonPublisher mMain;
    cJsonPublisher mCard;
    cLuSettingsCreater mDocuments;
    AppState_t mState;
    std::string msError;
};

void Serve(cAppServer& server, cControlPipe& control, cRepeatedSend& sends)
{
    while (!MqStopRequested()) {
        // Publishers file subscriptions only as they are served: a program
        // started again must be known on every topic before the next send.
        (void)cMqPublishers::ServeOwn();
        control.Answer(200, "unit-appserver", [&](const std::string& line) {
            AppCommand_t command;
            std::string error;
            if (!ParseAppCommand(line, &command, &error))
                return error;
            server.Apply(command);
            return line + ": done";
        });
        if (sends.Due())
            server.SendAll();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--control") != 0) {
        std::fprintf(stderr, "usage: %s --control FIFO\n", argv[0]);
        return 2;
    }
    // Before the first socket: CZMQ's own handler would swallow the stop.
    MqInstallStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    cAppServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "unit-appserver: %s\n", server.Error().c_str());
        return 1;
    }
    cControlPipe control;
    if (!control.Open(argv[2])) {
        std::fprintf(stderr, "unit-appserver: cannot open the control pipe %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    cRepeatedSend sends(kStartSends, kResendPeriod);
    sends.Restart();
    if (sends.Due())
        server.SendAll();
    std::printf("unit-appserver: listening; commands on %s\n", argv[2]);
    std::fflush(stdout);
    Serve(server, control, sends);
    return 0;
}
