#include "cardservice/SdiSetStatus.h"

#include "cardservice/CreationError.h"

namespace cardd {

int cSdiSetStatus::smiVideoSource = 0;

namespace {

constexpr int kCage = 2;

} // namespace

cSdiSetStatus* cSdiSetStatus::GetInstance()
{
    return cSingleton<cSdiSetStatus>::GetOrCreate([] { return new cSdiSetStatus(); }, PrintCreationException);
}

cSdiSetStatus* cSdiSetStatus::Existing() { return cSingleton<cSdiSetStatus>::Existing(); }
void cSdiSetStatus::DeleteInstance() { cSingleton<cSdiSetStatus>::Delete(); }

void cSdiSetStatus::Init(int slot)
{
    if (!mpInput0)
        mpInput0 = std::make_unique<cSdiStatus>(0, slot, kCage, SIOCT_SFP, true);
    if (!mpInput1)
        mpInput1 = std::make_unique<cSdiStatus>(1, slot, kCage, SIOCT_SFP, true);
    mTimer.SetTimeout(kRepublishMs);
}

void cSdiSetStatus::Update()
{
    if (smiVideoSource == 1 || smiVideoSource == 2)
        miSelected = smiVideoSource;
    else if (smiVideoSource != 0)
        return;
    cSdiStatus* input = Input(miSelected - 1);
    if (input == nullptr)
        return;
    const bool changed = input->Update();
    if (changed || mTimer.IsExpired()) {
        (void)input->Publish();
        mTimer.Start();
    }
}

} // namespace cardd
