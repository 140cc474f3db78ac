/*
 * Makes, looks up and deletes the one audio clock reference through the shared singleton holder.
 */
#include "cardservice/SysAudioClockRef.h"

#include "cardservice/CreationError.h"

namespace cardd {

cSysAudioClockRef* cSysAudioClockRef::GetInstance()
{
    // The constructor is private, so a member's lambda calls it.
    return cSingleton<cSysAudioClockRef>::GetOrCreate([] { return new cSysAudioClockRef(); }, PrintCreationException);
}

cSysAudioClockRef* cSysAudioClockRef::Existing() { return cSingleton<cSysAudioClockRef>::Existing(); }
void cSysAudioClockRef::DeleteInstance() { cSingleton<cSysAudioClockRef>::Delete(); }

} // namespace cardd
