#pragma once
// The decoder status record the metadata program passes on: one
// DecoderStatus_t for the life of the program, brought up to date by every
// accepted metadata message. kStateUnknown until the first message,
// kStateDecoding from then on (there is no time-out when the decoder stops
// publishing).

#include "DolbyMetadataMessage.h"
#include "MqDolbyDecoderStatus.h"

namespace metaview {

class cDecoderStatusKeeper
{
public:
    // The record before any message (InitialDecoderStatus) and no data type
    // yet, so the first message always counts as a change.
    cDecoderStatusKeeper();

    // Applies one accepted message: state, codec and mode of its stream;
    // the program count (Dolby Digital / Plus word 3, Dolby E word 6, low 8
    // bits); the coding mode, program configuration and current program when
    // the message carries them in range; Changed set when this message
    // changed the data type or the program count, else cleared.
    void Apply(const DolbyMetadata_t& message);

    // The record, valid for the keeper's life. Receivers copy what they keep.
    DecoderStatus_t* Status() { return &mStatus; }
    const DecoderStatus_t& Current() const { return mStatus; }
    // The data type of the last message; -1 before any.
    int32_t LastDataType() const { return miLastDataType; }

private:
    bool ApplyProgramCount(int32_t count);

    DecoderStatus_t mStatus;
    int32_t miLastDataType = -1;
};

} // namespace metaview
