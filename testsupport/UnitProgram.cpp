/*
 * Holds the table of the unit's programs and turns a row into what is needed to start and reach
 * that program. Argv gives the command line, Env the environment entries and MonitorPublisher the
 * place of the monitor's publisher. Places are Where values, made by Ipc or Tcp and turned into
 * endpoint text by Endpoint. UnitPrograms builds the table once, and UnitProgramNamed finds a row
 * in it.
 */
#include "testsupport/UnitProgram.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <stdexcept>

namespace testsupport {

std::string Where::Endpoint() const
{
    // The ipc name decides: when it is not empty, address and port are not looked at. Tcp
    // therefore leaves it empty.
    return !ipc.empty() ? MqIpcEndpoint(ipc.c_str()) : MqTcpEndpoint(address.c_str(), port);
}

Where Ipc(std::string name)
{
    return {std::move(name), "", 0};
}

Where Tcp(std::string address, unsigned port)
{
    return {"", std::move(address), port};
}

bool UnitProgram::MonitorOverTcp() const
{
    return std::string(board) == "card";
}

Where UnitProgram::MonitorPublisher() const
{
    // Cardd, whose board is "card", gets the main board's address and port; Loudd, on "main", gets
    // the ipc name.
    return MonitorOverTcp() ? Tcp(mqnames::kMainBoardAddress, mqnames::kHbMonPubPort) : Ipc(mqnames::kHbMonPub);
}

std::vector<std::string> UnitProgram::Argv(const std::vector<std::string>& files) const
{
    std::vector<std::string> argv = {name};
    // Compares what follows the last slash: in "/x/Loudd" rfind gives 2 and substr(3) is "Loudd".
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is compared.
    // The last match wins; with none, argv[0] stays the bare name.
    for (const std::string& file : files)
        if (file.substr(file.rfind('/') + 1) == name)
            argv[0] = file;
    argv.insert(argv.end(), args.begin(), args.end());
    // Rows with a null interface get no -i. Loudd becomes "Loudd -m 0 -s 0 -i" and kNoInterface,
    // while Touchdeck stays "Touchdeck Dual".
    if (boardInterface != nullptr)
        argv.insert(argv.end(), {"-i", kNoInterface});
    return argv;
}

std::vector<std::string> UnitProgram::Env() const
{
    // Qt's offscreen platform lets a panel program run without a display. The others are told
    // which simulated board to use, such as UNIT_SIM_BOARD=card for Cardd.
    if (panel)
        return {"QT_QPA_PLATFORM=offscreen"};
    return {"UNIT_SIM=1", std::string("UNIT_SIM_BOARD=") + board};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace; a
// failing test then shows the program's name.
void PrintTo(const UnitProgram& program, std::ostream* out)
{
    *out << program.name;
}

namespace {

// The braces fill a row by position, so the two endpoint lists at its end must not change places.
std::vector<UnitProgram> MakeTable()
{
    using namespace mqnames;
    const std::string main = kMainBoardAddress;
    const std::string card = kOptionCardAddress;
    const std::string local = kLocalHostAddress;
    return {
        {"Rackd", "main", false, {"-s", "0"}, "eth0", "Rackd",
         {Ipc(kAppServer), Ipc(kFpMeterPub), Ipc(kGpiCmdHandlerPub), Ipc(kHbMonPub), Tcp(card, kOptionCardStatesPort),
          Tcp(kDolbyZoomAddress, kDolbyZoomPort)},
         {Ipc(kHwmStatesIpc), Tcp(main, kHwmStatesPort), Ipc(kHwmMeterDataPub), Tcp(main, kProbeMeterDataPortBase + 1),
          Ipc(MeterSetIpcName(kProbeLuDataPubPrefix, 1)), Ipc(kProg1LoudnessDataPub)}},
        // Meter set 0 only: meter set 1 is the card's while it is fitted.
        {"Loudd", "main", false, {"-m", "0", "-s", "0"}, "eth0", "Loudd",
         {Ipc(kAppServer), Ipc(kHwmStatesIpc), Ipc(kProg1LoudnessDataPub), Ipc(kHbMonPub)},
         {Ipc(kLc1LoudnessDataPub)}},
        {"Touchdeck", "main", true, {"Dual"}, nullptr, "Touchdeck",
         {Ipc(kAppServer), Ipc(kHwmStatesIpc), Ipc(kNotificationPub), Ipc(kSysSettings), Ipc(kSwInstallerPub),
          Ipc(kSwInstallHandlerPub), Ipc(kBarviewLeftPub), Ipc(kBarviewRightPub), Ipc(kCodecviewPub),
          Ipc(kMetaviewPub), Ipc(kLc1LoudnessDataPub)},
         {Ipc(kTouchdeckPub), Ipc(kFpMeterPub), Ipc(kCodecviewRequest), Ipc(kFpRequest),
          Tcp(kDolbyZoomAddress, kDolbyZoomPort)}},
        // The left display; each display beats with the other's key.
        {"Barview", "main", true, {kBarviewLeftDisplay}, nullptr, kBarviewRightBeat,
         {Ipc(kAppServer), Ipc(kHwmStatesIpc), Ipc(kHwmMeterDataPub), Ipc(kNotificationPub), Ipc(kHbMonPub),
          Ipc(kTouchdeckPub), Ipc(kBarviewRightPub), Ipc(kCodecviewPub), Ipc(kLc1LoudnessDataPub)},
         {Ipc(kBarviewLeftPub)}},
        {"Codecview", "main", true, {"Dual"}, nullptr, "Codecview",
         {Ipc(kAppServer), Ipc(kHwmStatesIpc), Ipc(kHwmMeterDataPub), Ipc(kHbMonPub), Ipc(kTouchdeckPub),
          Ipc(kBarviewLeftPub), Ipc(kBarviewRightPub), Ipc(kMetaviewPub), Tcp(local, kDolbyZoomPort)},
         {Ipc(kCodecviewPub)}},
        {"Metaview", "main", true, {"Dual"}, nullptr, "Metaview",
         {Ipc(kAppServer), Ipc(kHwmStatesIpc), Ipc(kNotificationPub), Ipc(kHbMonPub), Ipc(kDlbMetadataPub),
          Ipc(kBarviewLeftPub), Ipc(kBarviewRightPub), Ipc(kCodecviewPub), Tcp(local, kDolbyPersonalizationPort)},
         {Ipc(kMetaviewPub)}},
        // The analysis card, probe 1.
        {"Cardd", "card", false, {"-s", "1", "-p", "1"}, "eth1", "Cardd",
         {Tcp(main, kHbMonPubPort), Tcp(main, kHwmStatesPort), Tcp(main, kAppServerPort), Tcp(card, kAppServerPort)},
         {Tcp(card, kOptionCardStatesPort), Ipc(MeterSetIpcName(kHwmProbeMeterDataPubPrefix, 1)),
          Ipc(MeterSetIpcName(kProbeLuRawDataPubPrefix, 1))}},
        // Cluster 1 of meter set 1: the unit runs one for each of the eight,
        // all beating with one key.
        {"Cardloud", "card", false, {"-m", "1", "-c", "1", "-s", "1"}, "eth1", "Cardloud1",
         {Tcp(main, kHwmStatesPort), Ipc(MeterSetIpcName(kProbeLuRawDataPubPrefix, 1)), Tcp(main, kAppServerPort),
          Tcp(card, kAppServerPort), Tcp(main, kHbMonPubPort)},
         {Ipc(std::string(kProbeLc1LoudnessDataPubPrefix) + "m1c1.ipc"),
          Ipc(std::string(kProbeLc1LoudnessStatePubPrefix) + "m1c1.ipc")}},
    };
}

} // namespace

const std::vector<UnitProgram>& UnitPrograms()
{
    // Built at the first call and kept until the process exits, so the references that
    // UnitProgramNamed hands out stay valid.
    static const std::vector<UnitProgram> table = MakeTable();
    return table;
}

const UnitProgram& UnitProgramNamed(const std::string& name)
{
    for (const UnitProgram& p : UnitPrograms())
        if (name == p.name)
            return p;
    // The result is a reference and cannot say "none", so an unknown name throws.
    throw std::logic_error("no program " + name + " in the table of the unit's programs");
}

} // namespace testsupport
