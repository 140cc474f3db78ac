// Bootprom: prepares the main board once at boot and writes the
// hardware-information file.
//
//   Bootprom [output path]       (default /run/shm/data/PromHwInfo.json)
//
// Exit status 0, or 255 (-1) when the I2C buses cannot be opened.

#include "BoardInit.h"
#include "MqSignals.h"

int main(int argc, char** argv)
{
    // No loop here watches CZMQ's interrupt flag: Ctrl-C and SIGTERM keep
    // their default action and end the run, also in its holds.
    MqDisableCzmqSignalHandler();
    cBoardInit init;
    return init.Run(argc, argv);
}
