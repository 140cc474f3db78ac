// unit-services: stands in for the main board's services outside the unit
// that the unit's programs subscribe to: the GPI command handler
// (GPICmdHandlerPub.ipc), the software installer (SwInstallerPub.ipc and
// SwInstallHandlerPub.ipc), the system settings service (sysSettings.ipc)
// and the notification service (notificatioMq.ipc), each a publisher bound
// in the main board's message folder.
//
//   unit-services --control FIFO [--iface NAME]
//
// At start it publishes the unit's network settings (NAME's address and MAC,
// default eth0, a link-local /16 without gateway), its software settings and
// the installed version (the build's, no package to install), and again
// every 2 s for 10 s so a program that joins late still gets them. Then it
// reads commands, one a line, from the named pipe FIFO:
//   gpi-volume P                          the GPI handler's volume, P % (0..100)
//   gpi mute|unmute|dim|undim             the GPI handler's requests
//   notify info|warning|error|critical TEXT   a notification to the front panels
//   install-message TEXT                  a message of the installation in progress
//   resend                                the settings and version again (as at start)
// Each command is answered on standard output. UNIT_ROOT must be the main
// board's run root. SIGINT or SIGTERM ends it (status 0).

#include "AppCommand.h"
#include "ControlPipe.h"
#include "JsonPublisher.h"
#include "RepeatedSend.h"
#include "ServiceCommand.h"

#include "MqNames.h"
#include "MqPublishers.h"
#include "MqSignals.h"
#include "NetworkUtils.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kStartSends = 6;
constexpr std::chrono::milliseconds kResendPeriod(2000);
// The boards' addresses are link-local (169.254.0.0/16).
constexpr const char* kLinkLocalMask = "255.255.0.0";

NetworkInfo_t InterfaceInfo(const char* iface)
{
    char address[16] = {};
    char mac[18] = {};
    (void)GetInterfaceAddressFromIoctl(iface, address);
    (void)GetMacStringFromIoctl(mac, iface);
    return NetworkInfo_t{iface, mac, address, kLinkLocalMask};
}

class cUnitServices
{
public:
    explicit cUnitServices(NetworkInfo_t network) : mNetwork(std::move(network)) {}

    bool Start()
    {
        const std::pair<cJsonPublisher*, const char*> endpoints[] = {
            {&mGpi, mqnames::kGpiCmdHandlerPub},       {&mNotification, mqnames::kNotificationPub},
            {&mInstaller, mqnames::kSwInstallerPub},   {&mInstallHandler, mqnames::kSwInstallHandlerPub},
            {&mSettings, mqnames::kSysSettings}};
        for (const auto& [publisher, name] : endpoints) {
            if (!publisher->BindIpc(name)) {
                msError = publisher->Error();
                return false;
            }
        }
        return true;
    }

    void Apply(const ServiceCommand_t& command)
    {
        switch (command.kind) {
        case ServiceCommand_t::Kind::GpiVolume: {
            AppState_t state;
            state.volume = command.value;
            mGpi.Publish(mqnames::kTopicGPIVolumeSettings, VolumeDocument(state).c_str());
            break;
        }
        case ServiceCommand_t::Kind::Gpi:
            // The handler's requests are told by their topic alone.
            mGpi.Publish(command.text, "{}");
            break;
        case ServiceCommand_t::Kind::Notify:
            mNotification.Publish(mqnames::kTopicAppNotification,
                                  NotificationDocument(command.value, command.text).c_str());
            break;
        case ServiceCommand_t::Kind::InstallMessage:
            mInstallHandler.Publish(mqnames::kTopicSiSystemUpdate, InstallMessageDocument(command.text).c_str());
            break;
        case ServiceCommand_t::Kind::Resend:
            StartSending();
            break;
        }
    }

    // Sends the settings now and every 2 s until kStartSends went out.
    void StartSending()
    {
        mSends.Restart();
        SendDue();
    }

    void SendDue()
    {
        if (!mSends.Due())
            return;
        mSettings.Publish(mqnames::kTopicSysNetworkSettings, NetworkSettingsDocument(mNetwork).c_str());
        mSettings.Publish(mqnames::kTopicSysSoftwareSettings, SoftwareSettingsDocument(UNIT_VERSION).c_str());
        mInstaller.Publish(mqnames::kTopicSiSystemUpdate, InstalledVersionDocument(UNIT_VERSION).c_str());
    }

    const std::string& Error() const { return msError; }

private:
    NetworkInfo_t mNetwork;
    cJsonPublisher mGpi;
    cJsonPublisher mNotification;
    cJsonPublisher mInstaller;
    cJsonPublisher mInstallHandler;
    cJsonPublisher mSettings;
    cRepeatedSend mSends{kStartSends, kResendPeriod};
    std::string msError;
};

void Serve(cUnitServices& services, cControlPipe& control)
{
    while (!MqStopRequested()) {
        // Publishers file subscriptions only as they are served: a program
        // started again must be known on every topic before the next send.
        (void)cMqPublishers::ServeOwn();
        control.Answer(200, "unit-services", [&](const std::string& line) {
            ServiceCommand_t command;
            std::string error;
            if (!ParseServiceCommand(line, &command, &error))
                return error;
            services.Apply(command);
            return line + ": done";
        });
        services.SendDue();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool withIface = argc == 5 && std::strcmp(argv[3], "--iface") == 0;
    if ((argc != 3 && !withIface) || std::strcmp(argv[1], "--control") != 0) {
        std::fprintf(stderr, "usage: %s --control FIFO [--iface NAME]\n", argv[0]);
        return 2;
    }
    // Before the first socket: CZMQ's own handler would swallow the stop.
    MqInstallStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    cUnitServices services(InterfaceInfo(withIface ? argv[4] : "eth0"));
    if (!services.Start()) {
        std::fprintf(stderr, "unit-services: %s\n", services.Error().c_str());
        return 1;
    }
    cControlPipe control;
    if (!control.Open(argv[2])) {
        std::fprintf(stderr, "unit-services: cannot open the control pipe %s\n", argv[2]);
        return 1;
    }
    services.StartSending();
    std::printf("unit-services: listening; commands on %s\n", argv[2]);
    std::fflush(stdout);
    Serve(services, control);
    return 0;
}
