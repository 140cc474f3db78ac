#pragma once
// Heartbeat client: one PUSH socket to the unit's heartbeat monitor
// (ipc://<message folder>/hbMonPullMq.ipc, or TCP port 10000). A program
// prepares its beat once and sends it every second from a timer; the same
// socket carries the system-status republish request and forwarded
// application commands. Used from the program's main thread only.
//
// Process-wide (cSingleton); CZMQ is started before the instance is
// registered, so the socket is closed before CZMQ shuts down.

#include "Logger.h"
#include "MqSock.h"
#include "Singleton.h"

#include <cstdint>

// The state a program reports in its beat.
enum ProcessStatus_e : int {
    PS_NO_SHOW = 0,
    PS_PROCESSING = 1,
    PS_START_TIMEOUT = 2,
    PS_FAULTED = 3,
    PS_WAITING2 = 4,
    PS_ERROR = 5,
    PS_NUM_STATUS_STATES = 6,
};

class cHeartBeater
{
public:
    // Creates the singleton on first use; null when creation failed.
    static cHeartBeater* GetInstance();
    // Closes the socket and frees the singleton; safe to call twice.
    static void DeleteInstance();

    // Prepares {"HbKey":key,"Version":version,"State":state} (a null version
    // becomes "Unknown" with a warning). False, and unprepared, for a null
    // key. A beat longer than 510 characters is cut there.
    [[nodiscard]] bool SetHeartBeatJson(const char* key, const char* version, ProcessStatus_e state);
    bool IsValidHeartBeatJson() const { return mbIsValidJson; }
    const char* GetHeartBeatJson() const { return ProcessBeat; }

    // True when connected; false when already connected or the connect
    // failed (logged).
    [[nodiscard]] bool ConnectMqOverIpc();
    // Port 10000 of address ("127.0.0.1" when null).
    [[nodiscard]] bool ConnectMqOverTcp(const char* address);
    bool IsConnected() const { return pPushSocket != nullptr; }

    // "HbProc" + the beat; false without a socket or a prepared beat, or when
    // a frame could not be queued (an absent monitor never blocks the caller:
    // once the queue is full, beats are dropped).
    bool SendBeat();
    // Single frame "HbReqRepubSysStatus"; only with a socket and a beat.
    void RequestRepub();
    void SetSysStatusRepubRequired(bool required) { mbSysStatusRepubRequired = required; }
    bool IsSysStatusRepubRequired() const { return mbSysStatusRepubRequired; }
    // "HbFwdAppCmd" + {"Command":9} or {"Command":100}; only with a socket.
    void SendRebootCommand();
    void SendSwUpgradeCommand();

    void CloseMq();

    // The integer "Command" of the monitor's application command document;
    // -1 for a null or unparsable text, a non-object, or a missing or
    // non-integer "Command".
    static int ParseAppCommand(const char* json);

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

private:
    friend class cSingleton<cHeartBeater>;
    cHeartBeater();
    ~cHeartBeater();
    cHeartBeater(const cHeartBeater&) = delete;
    cHeartBeater& operator=(const cHeartBeater&) = delete;

    bool Connect(const char* endpoint, const char* shown);
    void SendAppCommand(int command);

    MqSockPtr pPushSocket;
    bool mbIsValidJson = false;
    bool mbSysStatusRepubRequired = false;
    char ProcessBeat[512] = {};

    static Logger* mpLogger;
    static LogLevel_e mLogLevel;
};
