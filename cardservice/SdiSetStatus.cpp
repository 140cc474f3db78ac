/*
 * Chooses which SDI input is read on each tick and when its status goes out. The source index
 * lives apart from the instance, so it can be set before the instance exists. Init must run first,
 * as Update returns early without the inputs.
 */
#include "cardservice/SdiSetStatus.h"

#include "cardservice/CreationError.h"

namespace cardd {

namespace {

constexpr int kCage = 2;

// The video-source index as the program starts (no input chosen yet).
struct SdiSelectShared_t {
    int videoSource = 0;
};

SdiSelectShared_t& SdiSelectShared() { return *cStaticState<SdiSelectShared_t>::Get(); }

} // namespace

void cSdiSetStatus::SetVideoSourceIndex(int index) { SdiSelectShared().videoSource = index; }
int cSdiSetStatus::GetVideoSourceIndex() { return SdiSelectShared().videoSource; }

cSdiSetStatus* cSdiSetStatus::GetInstance()
{
    return cSingleton<cSdiSetStatus>::GetOrCreate([] { return new cSdiSetStatus(); }, PrintCreationException);
}

cSdiSetStatus* cSdiSetStatus::Existing() { return cSingleton<cSdiSetStatus>::Existing(); }
void cSdiSetStatus::DeleteInstance() { cSingleton<cSdiSetStatus>::Delete(); }

void cSdiSetStatus::Init(int slot)
{
    // A repeated Init keeps the existing inputs, even if the slot differs.
    if (!mpInput0)
        mpInput0 = std::make_unique<cSdiStatus>(0, slot, kCage, SIOCT_SFP, true);
    if (!mpInput1)
        mpInput1 = std::make_unique<cSdiStatus>(1, slot, kCage, SIOCT_SFP, true);
    mTimer.SetTimeout(kRepublishMs);
}

void cSdiSetStatus::Update()
{
    const int source = GetVideoSourceIndex();
    // After index 2, index 0 keeps reading input 1, while -1 skips the tick but leaves the choice
    // in place.
    if (source == 1 || source == 2)
        miSelected = source;
    else if (source != 0)
        return;
    // Before the first choice this asks for input -1 and gets null.
    cSdiStatus* input = Input(miSelected - 1);
    if (input == nullptr)
        return;
    const bool changed = input->Update();
    if (changed || mTimer.IsExpired()) {
        (void)input->Publish();
        // Restarted even after a failed send, so the next attempt waits for a change or the
        // timeout.
        mTimer.Start();
    }
}

} // namespace cardd
