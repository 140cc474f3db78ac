// Bootprom: prepares the main board once at boot and writes the
// hardware-information file.
//
//   Bootprom [output path]       (default /run/shm/data/PromHwInfo.json)
//
// Exit status 0, or 255 (-1) when the I2C buses cannot be opened.

#include "BoardInit.h"

int main(int argc, char** argv)
{
    cBoardInit init;
    return init.Run(argc, argv);
}
