/*
 * Keeps the installed timing source in one atomic pointer, which Install swaps, Installed reads
 * and the destructor clears through Uninstall.
 */
#include "SdiTimingSource.h"

#include <atomic>

namespace {
std::atomic<cSdiTimingSource*> gInstalledTiming{nullptr};
} // namespace

cSdiTimingSource::~cSdiTimingSource() { Uninstall(this); }

cSdiTimingSource* cSdiTimingSource::Installed() { return gInstalledTiming.load(std::memory_order_acquire); }

cSdiTimingSource* cSdiTimingSource::Install(cSdiTimingSource* source)
{
    return gInstalledTiming.exchange(source, std::memory_order_acq_rel);
}

void cSdiTimingSource::Uninstall(cSdiTimingSource* source)
{
    // A copy, because a failed exchange overwrites expected with the pointer it found.
    cSdiTimingSource* expected = source;
    gInstalledTiming.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
