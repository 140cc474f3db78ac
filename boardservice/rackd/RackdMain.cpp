// Rackd: the main board's hardware manager. It takes commands from the
// application server, the GPI command handler, the front panel and the
// supervisor, records them as requests, carries them out on the logic and
// the chips in periodic steps of its single reactor thread, and publishes
// the unit's state documents, the meter data and the raw loudness blocks.
//
//   Rackd [-s <slot 0|1, 0>] [-i <interface, lo>]
//
// A slot that is not a number runs as slot 0; 2 and above, a negative slot,
// -h and any other option print the usage text and exit with status 1.
// Otherwise the exit status is 0: the hardware start-up's failures are
// logged and the program runs without the failed piece.

#include "boardservice/rackd/HwStartup.h"
#include "boardservice/rackd/HwmReactor.h"
#include "boardservice/rackd/ReactorLoop.h"
#include "BackendProgram.h"
#include "LogSite.h"

namespace {

constexpr const char* kProgram = "Rackd";
constexpr const char* kVersion = "KespOne-v1.7.0";
// The interface default the text names is not the one taken ("lo").
constexpr const char* kUsage = "Usage: %s -s <slot number>[0], 0-> Mainboard, 1->Slot-1\n\t -i <interface>[eth0]\n";

Logger* mpLogger = nullptr;
LogLevel_e mLogLevel = MsgLevel_Debug;

bool SetUp()
{
    cBackendProgram* program = cBackendProgram::GetInstance();
    mpLogger = Logger::GetInstance();
    if (rackd::HwInit(mpLogger) != 0)
        SITE_CRITICAL("Device Manager initialization falied ");
    return rackd::InitReactorLoop(program->Slot(), program->Address());
}

} // namespace

int main(int argc, char** argv)
{
    cBackendOptions options(0, SlotRule::ZeroIfNotNumber);
    BackendSettings s;
    s.name = kProgram;
    s.usage = kUsage;
    s.defaultSlot = 0;
    s.retryAddress = true;
    s.reactor = [] { return static_cast<MqReactor*>(rackd::cHwmReactor::GetInstance()); };
    s.loopType = MQ_DATA_TYPE_STRING;
    s.reader = rackd::MqReader;
    s.readerTakesAppCommand = true; // the dispatcher turns the LEDs off first
    s.setUp = SetUp;
    s.cleanUp = rackd::CleanReactorLoop;
    s.setUpFailureStatus = 0; // a missing reactor skips the loop, nothing more
    s.version = kVersion;
    s.hbLink = HbLink::Local;
    s.everySecond = rackd::EverySecond;
    const int status = cBackendProgram::GetInstance()->Run(s, options, argc, argv);
    if (status == 0)
        (void)rackd::HwDeinit(mpLogger);
    return status;
}
