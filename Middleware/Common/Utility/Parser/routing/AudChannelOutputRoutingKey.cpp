/*
 * Sets, orders and prints the four fields that identify an output channel, with -1 and the NONE
 * values as the unset state.
 */
#include "AudChannelOutputRoutingKey.h"

#include <cstdio>
#include <tuple>

cAudChannelOutputRoutingKey::cAudChannelOutputRoutingKey()
{
    ResetAudChannelOutputRoutingKey();
}

void cAudChannelOutputRoutingKey::ResetAudChannelOutputRoutingKey()
{
    miSlot = -1;
    mConnectorType = SIOCT_NONE;
    mOutputType = SOT_NONE;
    miChannel = -1;
}

bool cAudChannelOutputRoutingKey::operator<(const cAudChannelOutputRoutingKey& other) const
{
    // The first differing field decides: slot 0 channel 9 sorts before slot 1 channel 1. Two keys
    // count as equal in a map when all four fields match.
    return std::tie(miSlot, mConnectorType, mOutputType, miChannel) <
           std::tie(other.miSlot, other.mConnectorType, other.mOutputType, other.miChannel);
}

void cAudChannelOutputRoutingKey::PrintAudChOutputRoutingKey() const
{
    printf("\n\t\tSlot No: %d\n\t\tConnector Type: %d\n\t\tOutput Source Type: %d"
           "\n\t\tChannel: %d\n",
           miSlot, static_cast<int>(mConnectorType), static_cast<int>(mOutputType), miChannel);
}
