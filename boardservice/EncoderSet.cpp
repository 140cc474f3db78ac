/*
 * Owns the four encoders for the life of the singleton and hands the 10 ms step and the callbacks
 * on to each. The constructor fills all slots, which is why callbacks can be set as soon as
 * GetInstance has returned.
 */
#include "boardservice/EncoderSet.h"

#include "MqNames.h"
#include "Singleton.h"

namespace rackd {

Logger* cEncoderSet::mpLogger = nullptr;
LogLevel_e cEncoderSet::mLogLevel = MsgLevel_Info;

cEncoderSet::cEncoderSet()
{
    mpLogger = Logger::GetInstance();
    // The position in this list becomes the encoder's index; swapping two topics would publish one
    // knob's registers under the other knob's name.
    const char* const topics[kCount] = {mqnames::kTopicHwmEncoderRightTop, mqnames::kTopicHwmEncoderRightBottom,
                                        mqnames::kTopicHwmEncoderLeftTop, mqnames::kTopicHwmEncoderLeftBottom};
    for (int i = 0; i < kCount; ++i)
        mEncoders[size_t(i)] = std::make_unique<cEncoder>(uint8_t(i), topics[i]);
}

cEncoderSet* cEncoderSet::GetInstance()
{
    return cSingleton<cEncoderSet>::GetOrCreate(
        [] { return new cEncoderSet(); },
        [](const char* what) { SITE_ERROR("Exception in cEncoderSet::GetInstance%s.", what); });
}

cEncoderSet* cEncoderSet::Existing() { return cSingleton<cEncoderSet>::Existing(); }
void cEncoderSet::DeleteInstance() { cSingleton<cEncoderSet>::Delete(); }

void cEncoderSet::Process()
{
    for (auto& encoder : mEncoders)
        if (encoder != nullptr)
            encoder->Process();
}

cEncoder* cEncoderSet::GetEncoder(int index)
{
    // Tested before the cast: -1 as size_t would be a huge index.
    return index >= 0 && index < kCount ? mEncoders[size_t(index)].get() : nullptr;
}

void cEncoderSet::SetCallbacks(cEncoder::Callback released, cEncoder::Callback turned)
{
    for (auto& encoder : mEncoders) {
        encoder->SetReleaseCallback(released);
        encoder->SetRotationCallback(turned);
    }
}

} // namespace rackd
