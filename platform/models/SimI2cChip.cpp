/*
 * Defaults for a chip that acknowledges its address, ignores the STOP and has neither registers
 * nor switch channels.
 */
#include "SimI2cChip.h"

int cSimI2cChip::Begin(cSimContext&, bool) { return 0; }
void cSimI2cChip::End(cSimContext&) {}
int64_t cSimI2cChip::FaultAddress(cSimContext&, const uint8_t*, size_t) { return -1; }
uint8_t cSimI2cChip::ConnectedChannels(cSimContext&) { return 0; }
