#include "SdiTimingSource.h"

#include <atomic>

namespace {
std::atomic<cSdiTimingSource*> gInstalled{nullptr};
} // namespace

cSdiTimingSource::~cSdiTimingSource() { Uninstall(this); }

cSdiTimingSource* cSdiTimingSource::Installed() { return gInstalled.load(std::memory_order_acquire); }

cSdiTimingSource* cSdiTimingSource::Install(cSdiTimingSource* source)
{
    return gInstalled.exchange(source, std::memory_order_acq_rel);
}

void cSdiTimingSource::Uninstall(cSdiTimingSource* source)
{
    cSdiTimingSource* expected = source;
    gInstalled.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
