#pragma once
// Names one audio output channel: slot, connector, output kind and channel
// (counted from 1). Keys order lexicographically in that field order.

#include "SettingsTypes.h"

class cAudChannelOutputRoutingKey
{
public:
    cAudChannelOutputRoutingKey();

    int GetSlot() const { return miSlot; }
    void SetSlot(int slot) { miSlot = slot; }
    SysIOConnectorType_e GetConnectorType() const { return mConnectorType; }
    void SetConnectorType(SysIOConnectorType_e type) { mConnectorType = type; }
    SysOutputType_e GetOutputType() const { return mOutputType; }
    void SetOutputType(SysOutputType_e type) { mOutputType = type; }
    int GetChannel() const { return miChannel; }
    void SetChannel(int channel) { miChannel = channel; }

    // Slot -1, SIOCT_NONE, SOT_NONE, channel -1.
    void ResetAudChannelOutputRoutingKey();
    void PrintAudChOutputRoutingKey() const;

    bool operator<(const cAudChannelOutputRoutingKey& other) const;

private:
    int miSlot;
    SysIOConnectorType_e mConnectorType;
    SysOutputType_e mOutputType;
    int miChannel;
};
