/*
 * Manages the one probe-matrix preset: GetInstance makes it when needed, while users such as
 * cMeters::Publish call Existing and must handle null.
 */
#include "cardservice/ProbeMatrixConfSet.h"

#include "cardservice/CreationError.h"

namespace cardd {

cProbeMatrixConfSet* cProbeMatrixConfSet::GetInstance()
{
    return cSingleton<cProbeMatrixConfSet>::GetOrCreate([] { return new cProbeMatrixConfSet(); }, PrintCreationException);
}

cProbeMatrixConfSet* cProbeMatrixConfSet::Existing() { return cSingleton<cProbeMatrixConfSet>::Existing(); }
void cProbeMatrixConfSet::DeleteInstance() { cSingleton<cProbeMatrixConfSet>::Delete(); }

} // namespace cardd
