#pragma once
// The loudness programs' reactor singleton, with the meter set and cluster
// the program measures and the user ids stamped on the commands it
// publishes.

#include "MqReactor.h"
#include "Singleton.h"

#include <cstdint>

class cLcReactor : public MqReactor
{
public:
    // Null when the reactor could not be built (printed to standard error).
    static cLcReactor* GetInstance();
    // Closes the loop's sockets and frees the singleton; safe to call twice.
    static void DeleteInstance();
    static bool Exists() { return cSingleton<cLcReactor>::Existing() != nullptr; }

    static uint32_t GetMeterSetNo() { return mlMeterSetNo; }
    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }
    static uint32_t GetClusterNo() { return mlClusterNo; }
    static void SetClusterNo(uint32_t cluster) { mlClusterNo = cluster; }
    static uint32_t GetCmdUserId() { return mlCmdUserId; }
    static void SetCmdUserId(uint32_t userId) { mlCmdUserId = userId; }
    static uint32_t GetConfUserId() { return mlConfUserId; }
    static void SetConfUserId(uint32_t userId) { mlConfUserId = userId; }

private:
    friend class cSingleton<cLcReactor>;
    cLcReactor() = default;
    ~cLcReactor() override = default;

    static uint32_t mlMeterSetNo;
    static uint32_t mlClusterNo;
    static uint32_t mlCmdUserId;
    static uint32_t mlConfUserId;
};
