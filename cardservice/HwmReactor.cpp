#include "cardservice/HwmReactor.h"

#include "cardservice/CreationError.h"

namespace cardd {

cHwmReactor* cHwmReactor::GetInstance()
{
    // The base constructor starts CZMQ before the instance is registered.
    return cSingleton<cHwmReactor>::GetOrCreate([] { return new cHwmReactor(); }, PrintCreationException);
}

void cHwmReactor::DeleteInstance() { cSingleton<cHwmReactor>::Delete(); }

} // namespace cardd
