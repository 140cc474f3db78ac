/*
 * Describes the messages of three publishing sockets as conformance tables and pairs each table
 * with its endpoint. CarddEndpoints builds the whole list, ready for cStateObserver::Start. The
 * tables are made anew on each call and shared as const, so an observer can keep them beyond the
 * caller's scope.
 */
#include "harness/CarddConformance.h"

#include "MqEndpoint.h"
#include "MqNames.h"

namespace harness {

namespace {

using namespace mqnames;

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

} // namespace

std::shared_ptr<const cConformanceTable> CarddStatesTable()
{
    auto t = std::make_shared<cConformanceTable>();
    t->Json(kTopicMXOptSDIStatus, Object({Member("Status", Uint()), Member("Slot", Uint()), Member("Cage", Uint()),
                                          Member("Index", Uint()), Member("ConnType", Uint()),
                                          Member("StatusStr", String())}));
    return t;
}

std::shared_ptr<const cConformanceTable> CarddProbeMeterDataTable(int probe)
{
    auto t = std::make_shared<cConformanceTable>();
    // Sizes in bytes: 16 x 2 = 32 for each int16 block, then 4 for each uint32.
    t->Binary(Numbered(kTopicProbeMeterDataPrefix, probe), {32, 32, 4, 4, 4, 4});
    return t;
}

std::shared_ptr<const cConformanceTable> CarddRawLoudnessTable(int probe)
{
    auto t = std::make_shared<cConformanceTable>();
    // 16 x 4 = 64, 16 x 8 = 128, then 4 for the count.
    t->Binary(Numbered(kTopicProbeLuRawDataPrefix, probe), {64, 128, 4});
    return t;
}

std::vector<ObservedEndpoint> CarddEndpoints(const std::string& cardAddress, int probe)
{
    // The probe number goes into the topics alone: for probe 2 the local sockets are still named
    // with 1, while their topics end in 2.
    return {
        {MqTcpEndpoint(cardAddress.c_str(), kOptionCardStatesPort), CarddStatesTable()},
        {MqIpcEndpoint(MeterSetIpcName(kHwmProbeMeterDataPubPrefix, 1).c_str()), CarddProbeMeterDataTable(probe)},
        {MqIpcEndpoint(MeterSetIpcName(kProbeLuRawDataPubPrefix, 1).c_str()), CarddRawLoudnessTable(probe)},
    };
}

} // namespace harness
