/*
 * Keeps the installed sink in one atomic pointer and has Current fall back to a static dropping
 * sink while that pointer is null.
 */
#include "StateSink.h"

#include <atomic>

namespace {

class cDroppingSink final : public cStateSink
{
public:
    bool Publish(const char*, const char*) override { return false; }
};

cDroppingSink gDropping;
std::atomic<cStateSink*> gInstalledSink{nullptr};

} // namespace

cStateSink::~cStateSink() { Uninstall(this); }

cStateSink& cStateSink::Current()
{
    cStateSink* sink = gInstalledSink.load(std::memory_order_acquire);
    return sink != nullptr ? *sink : gDropping;
}

cStateSink* cStateSink::Install(cStateSink* sink)
{
    return gInstalledSink.exchange(sink, std::memory_order_acq_rel);
}

void cStateSink::Uninstall(cStateSink* sink)
{
    cStateSink* expected = sink;
    // Clears the pointer only if it still holds this sink, so destroying a replaced sink leaves
    // its successor installed.
    gInstalledSink.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}
