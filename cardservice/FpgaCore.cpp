/*
 * Keeps one register window object per logic base. The base becomes a template argument, so each
 * window has a class of its own and cSingleton can hold an instance of each. GetInstance,
 * WindowType and DeleteInstance choose the class by the same comparison and must stay in step when
 * a base is added.
 */
#include "cardservice/FpgaCore.h"

#include "cardservice/CreationError.h"
#include "Singleton.h"

namespace cardd {

namespace {

// One singleton type per window (made here only).
template <uint64_t Base>
struct cWindowAt : public cFpgaCore {
    cWindowAt() : cFpgaCore(Base) {}
};

template <uint64_t Base>
cFpgaCore* Window()
{
    return cSingleton<cWindowAt<Base>>::GetOrCreate([] { return new cWindowAt<Base>(); }, PrintCreationException);
}

} // namespace

// Open returns true on failure, hence the negation. mDev is declared before mbCreated, so it is
// constructed before Open runs on it.
cFpgaCore::cFpgaCore(uint64_t physBase) : mDev(physBase), mbCreated(!mDev.Open())
{
}

cFpgaCore* cFpgaCore::GetInstance(uint64_t physBase)
{
    if (physBase == kMeasurementBase)
        return Window<kMeasurementBase>();
    if (physBase == kSdiBase)
        return Window<kSdiBase>();
    return nullptr;
}

const std::type_info& cFpgaCore::WindowType(uint64_t physBase)
{
    if (physBase == kMeasurementBase)
        return typeid(cWindowAt<kMeasurementBase>);
    if (physBase == kSdiBase)
        return typeid(cWindowAt<kSdiBase>);
    return typeid(void);
}

void cFpgaCore::DeleteInstance(uint64_t physBase)
{
    if (physBase == kMeasurementBase)
        cSingleton<cWindowAt<kMeasurementBase>>::Delete();
    else if (physBase == kSdiBase)
        cSingleton<cWindowAt<kSdiBase>>::Delete();
}

} // namespace cardd
