/*
 * Manages the one preset object: GetInstance makes it when needed, while Existing only looks it
 * up.
 */
#include "cardservice/Preset.h"

#include "cardservice/CreationError.h"

namespace cardd {

cPreset* cPreset::GetInstance()
{
    return cSingleton<cPreset>::GetOrCreate([] { return new cPreset(); }, PrintCreationException);
}

cPreset* cPreset::Existing() { return cSingleton<cPreset>::Existing(); }
void cPreset::DeleteInstance() { cSingleton<cPreset>::Delete(); }

} // namespace cardd
