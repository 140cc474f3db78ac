/*
 * Looks up a probe's preset model by its 1-based number: 1 gives element 0, while 0 and 5 give
 * null.
 */
#include "boardservice/IoMatrix.h"

#include "Singleton.h"

namespace rackd {

cIoMatrix* cIoMatrix::GetInstance() { return cSingleton<cIoMatrix>::Get(); }
cIoMatrix* cIoMatrix::Existing() { return cSingleton<cIoMatrix>::Existing(); }
void cIoMatrix::DeleteInstance() { cSingleton<cIoMatrix>::Delete(); }

cPresetParser* cIoMatrix::Probe(int probe) { return probe >= 1 && probe <= kProbes ? &mProbes[probe - 1] : nullptr; }

} // namespace rackd
