#include "OutputMixerSet.h"

#include "FpgaCore.h"
#include "FpgaReg.h"

#include <cstdlib>
#include <exception>

Logger* cOutputMixerSet::mpLogger = nullptr;
LogLevel_e cOutputMixerSet::mLogLevel = MsgLevel_Warn;
cOutputMixerSet* cOutputMixerSet::mpInstance = nullptr;

namespace {
const char* const kNames[cOutputMixerSet::MI_NUM_MIXERS] = {
    "Spkr L", "Spkr R", "AES 0 L", "AES 0 R", "AES 1 L", "AES 1 R", "AES 2 L", "AES 2 R",
    "AES 3 L", "AES 3 R", "XLR L", "XLR R", "AOIP 0", "AOIP 1", "AOIP 2", "AOIP 3",
    "HDMI CH_0", "HDMI CH_1", "HDMI CH_2", "HDMI CH_3", "HDMI CH_4", "HDMI CH_5", "HDMI CH_6", "HDMI CH_7"};

// Channels of output types 3..12.
const int kChannels[10] = {4, 0, 8, 2, 0, 0, 0, 2, 8, 2};

constexpr int kMapMute0 = 78;
constexpr int kMapMute1 = 79;
} // namespace

cOutputMixerSet::cOutputMixerSet()
{
    mpLogger = Logger::GetInstance();
    for (int i = 0; i < MI_NUM_MIXERS; ++i)
        mpOutputMixer[i] = new cFpgaOutputMixer(16 * i, kNames[i]);
}

cOutputMixerSet::~cOutputMixerSet()
{
    for (cFpgaOutputMixer*& m : mpOutputMixer) {
        delete m;
        m = nullptr;
    }
}

cOutputMixerSet* cOutputMixerSet::GetInstance()
{
    if (mpInstance != nullptr)
        return mpInstance;
    try {
        mpInstance = new cOutputMixerSet();
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(DeleteInstance);
        }
    } catch (const std::exception& e) {
        if (mpLogger != nullptr)
            mpLogger->Error("%s|%u|\"Exception in cOutputMixerSet::GetInstance%s.\"", __FILE_NAME__,
                            unsigned(__LINE__), e.what());
        mpInstance = nullptr;
    }
    return mpInstance;
}

void cOutputMixerSet::DeleteInstance()
{
    cOutputMixerSet* p = mpInstance;
    mpInstance = nullptr;
    delete p;
}

bool cOutputMixerSet::IsValid(int connector, int outputType, int channel)
{
    if (connector < 0 || connector > 11 || outputType < 3 || outputType > 12)
        return false;
    return channel >= 1 && channel <= kChannels[outputType - 3];
}

int cOutputMixerSet::GetMixerIndex(int connector, int outputType, int channel)
{
    if (!IsValid(connector, outputType, channel))
        return MI_NUM_MIXERS;
    switch (outputType) {
    case SOT_SPEAKERS: return channel - 1;
    case SOT_AES: return channel + 1;
    case SOT_ANALOG: return channel + 9;
    case SOT_AOIP: return channel + 11;
    case SOT_HDMI: return channel + 15;
    default: return MI_NUM_MIXERS;
    }
}

int cOutputMixerSet::SetGain(int connector, int outputType, int channel, double dB, int input)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    const int index = GetMixerIndex(connector, outputType, channel);
    if (index >= MI_NUM_MIXERS) {
        SITE_CRITICAL("OutputMixerIndex(%d) is greater than MI_NUM_MIXERS", index);
        return 1;
    }
    if (mpOutputMixer[index] == nullptr) {
        SITE_CRITICAL("mpOutputMixer[%d] is null", index);
        return 1;
    }
    return mpOutputMixer[index]->StoreGain(index, input, dB);
}

int cOutputMixerSet::SetGainNow(int connector, int outputType, int channel, double dB, int input)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    const int index = GetMixerIndex(connector, outputType, channel);
    if (index >= MI_NUM_MIXERS || mpOutputMixer[index] == nullptr)
        return 0;
    return mpOutputMixer[index]->SetGain(input, dB);
}

int cOutputMixerSet::OwnSlot(int outputType, int c)
{
    switch (outputType) {
    case SOT_SPEAKERS: return c - 1;
    case SOT_HP: return c + 1;
    case SOT_ANALOG: return c + 15;
    case SOT_AES: return c + 7;
    case SOT_AOIP: return c + 17;
    case SOT_HDMI: return c + 23;
    default: return -1;
    }
}

int cOutputMixerSet::MixSlot(int outputType, int c)
{
    const bool odd = (c % 2) == 1;
    switch (outputType) {
    case SOT_ANALOG: return odd ? 4 : 5;
    case SOT_AES: return odd ? 6 : 7;
    case SOT_AOIP: return odd ? 22 : 23;
    case SOT_HDMI: return odd ? 32 : 33;
    default: return -1;
    }
}

void cOutputMixerSet::SetSlot(int slot, bool on)
{
    if (slot < 0 || slot > 33)
        return;
    uint32_t& image = slot < 32 ? muMute78 : muMute79;
    const uint32_t bit = 1u << (slot % 32);
    image = on ? (image | bit) : (image & ~bit);
}

int cOutputMixerSet::MuteOutput(int connector, int outputType, int channel, bool on)
{
    if (!IsValid(connector, outputType, channel)) {
        SITE_CRITICAL("_type(%d) or _channel(%d) is invalid", outputType, channel);
        return 1;
    }
    SetSlot(OwnSlot(outputType, channel), on);
    SetSlot(MixSlot(outputType, channel), on);
    return 0;
}

int cOutputMixerSet::WriteMuteRegisters()
{
    int rc = 0;
    FpgaRegister r78{kMapMute0, 0, 0xFFFFFFFFu};
    FpgaRegister r79{kMapMute1, 0, 0xFFFFFFFFu};
    cFpgaCore* core = cFpgaReg::mpCore;
    if (core == nullptr)
        rc = 1;
    else {
        rc |= core->Read(&r78);
        rc |= core->Read(&r79);
        if (rc == 0 && r78.value != muMute78)
            rc |= core->WriteVerifyWord(kMapMute0, muMute78);
        if (rc == 0 && r79.value != (muMute79 & 0xFu))
            rc |= core->WriteVerifyWord(kMapMute1, muMute79);
    }
    if (rc != 0)
        SITE_ERROR("Problem writing OutputMixer Mute Registers Value (0x%x) Value2(0x%x)", muMute78, muMute79);
    return rc;
}
