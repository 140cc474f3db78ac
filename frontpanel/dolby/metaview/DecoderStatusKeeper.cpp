/*
 * Folds each parsed metadata message into the one decoder status record that is passed on. Apply
 * first notes a change of data type, then writes state and codec, and then takes the fields the
 * message's stream carries. Fields a stream does not carry, or carries out of range, keep the
 * value of an earlier message.
 */
#include "DecoderStatusKeeper.h"

#include <cstring>

namespace metaview {

namespace {

constexpr int32_t kAcmodLast = 7;
constexpr int32_t kProgramConfigLast = 23;

template <size_t N>
void SetText(char (&field)[N], const char* text)
{
    // Clearing the whole field first leaves no tail of a longer earlier text, and copying at most
    // N - 1 characters keeps the last byte as terminator.
    memset(field, 0, N);
    strncpy(field, text, N - 1);
}

void SetCodec(DecoderStatus_t& s, eDolbyStream stream)
{
    using namespace mqdecoderstatus;
    switch (stream) {
    case eDolbyStream::DolbyDigitalPlus:
        SetText(s.Codec, kCodecDolbyDigitalPlus);
        s.CodecMode = kCodecModeDolbyDigitalPlus;
        break;
    case eDolbyStream::DolbyDigital:
        SetText(s.Codec, kCodecDolbyDigital);
        s.CodecMode = kCodecModeDolbyDigital;
        break;
    case eDolbyStream::DolbyE:
        SetText(s.Codec, kCodecDolbyE);
        s.CodecMode = kCodecModeDolbyE;
        break;
    case eDolbyStream::Pcm:
        SetText(s.Codec, kCodecPcm);
        s.CodecMode = kCodecModePcm;
        break;
    }
}

bool InRange(int32_t value, int32_t last)
{
    return value >= 0 && value <= last;
}

} // namespace

cDecoderStatusKeeper::cDecoderStatusKeeper() : mStatus(InitialDecoderStatus()) {}

bool cDecoderStatusKeeper::ApplyProgramCount(int32_t count)
{
    // The comparison is made on the low byte, as stored: 258 counts as 2, so going from 2 to 258
    // is no change.
    const uint8_t low = static_cast<uint8_t>(count & 0xFF);
    if (low == mStatus.NumPrograms)
        return false;
    mStatus.NumPrograms = low;
    return true;
}

void cDecoderStatusKeeper::Apply(const DolbyMetadata_t& message)
{
    bool changed = false;
    if (message.DataType != miLastDataType) {
        miLastDataType = message.DataType;
        // Only the Dolby Digital branch below sets this flag, so it has to be cleared here when
        // another stream takes over.
        mStatus.IsDdPlus = 0;
        changed = true;
    }
    SetText(mStatus.DecoderState, mqdecoderstatus::kStateDecoding);
    SetCodec(mStatus, message.Stream);
    switch (message.Stream) {
    case eDolbyStream::DolbyDigital:
    case eDolbyStream::DolbyDigitalPlus: {
        const DolbyDigitalBody_t& d = message.Digital;
        mStatus.IsDdPlus = message.Stream == eDolbyStream::DolbyDigitalPlus ? 1 : 0;
        // The call stands before the || on purpose: with changed first, a new data type would
        // short-circuit it and the count would not be stored.
        changed = ApplyProgramCount(d.NumPrograms) || changed;
        if (InRange(d.Acmod, kAcmodLast))
            mStatus.Acmod = d.Acmod;
        break;
    }
    case eDolbyStream::DolbyE: {
        const DolbyEBody_t& e = message.DolbyE;
        if (InRange(e.ProgramConfig, kProgramConfigLast))
            mStatus.ProgramConfig = e.ProgramConfig;
        mStatus.CurrentProgram = e.CurrentProgram;
        changed = ApplyProgramCount(e.NumPrograms) || changed;
        break;
    }
    case eDolbyStream::Pcm:
        break;
    }
    // Written on every message, so it describes the latest one only and does not accumulate.
    mStatus.Changed = changed ? 1 : 0;
}

} // namespace metaview
