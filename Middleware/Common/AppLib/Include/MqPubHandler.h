#pragma once
// Base of every back-end program's publisher object. The derived publisher
// owns the singleton and its PUB sockets; the base binds sockets to local
// (ipc) and TCP endpoints and publishes a topic frame followed by a JSON text
// frame or a number. Binding one socket again adds an endpoint, so one
// publication can reach local and remote subscribers.
//
// Called from the program's main thread only. A PUB socket drops messages
// that no subscriber takes; publishing never waits.
//
// The sockets the binds make are the core's publishers (MqPublishers.h):
// a send is followed by a read of the subscriptions that came (at most once
// a millisecond), and the thread that bound them serves them from its loop.

#include "Logger.h"

#include <cstddef>
#include <cstdint>

typedef struct _zsock_t zsock_t;
typedef zsock_t MqSock_t;

// One binary frame to send: `size` bytes at `data`.
struct MqBytes
{
    const void* data;
    size_t size;
};

class MqPubHandler
{
public:
    // Binds sock (or a new PUB socket when sock is null) to
    // ipc://<message folder>/<name>. Returns the socket, or null when the
    // bind failed: a socket created here is then destroyed, a socket passed
    // in stays as it was, with its earlier endpoints.
    static MqSock_t* BindMqOverIpc(const char* name, MqSock_t* sock);
    // The same for tcp://<address>:<port>; null for a null address or port 0.
    static MqSock_t* BindMqOverTcp(const char* address, uint32_t port, MqSock_t* sock);
    // No UDP transport exists: always null.
    static MqSock_t* BindMqOverUdp(const char* address, uint32_t port, MqSock_t* sock);
    // Destroys *sock if there is one and sets it to null; a null pointer is
    // ignored.
    static void DestroyMq(MqSock_t** sock);

    // Topic frame, then the JSON text as the last frame. False, with nothing
    // sent, when an argument is null; false when a send failed.
    static bool SendJson(MqSock_t* sock, const char* topic, const char* json);
    // Topic frame, then the value as unsigned decimal text ("42").
    static bool SendUint32(MqSock_t* sock, const char* topic, uint32_t value);
    // Topic frame, then one frame per entry, as one message: a subscriber
    // gets all frames or none. count 0 sends the topic alone. False, with
    // nothing sent, for a null socket or topic, or an entry with null data
    // and a size; false when a send failed.
    static bool SendBinaryFrames(MqSock_t* sock, const char* topic, const MqBytes* frames, size_t count);

    void SetSlot(int slot) { miSlot = slot; }
    int GetSlot() const { return miSlot; }
    void SetProbeId(int probeId) { miProbeId = probeId; }
    int GetProbeId() const { return miProbeId; }

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

protected:
    MqPubHandler();
    virtual ~MqPubHandler() = default;
    MqPubHandler(const MqPubHandler&) = delete;
    MqPubHandler& operator=(const MqPubHandler&) = delete;

    // The class's log site (LogSite.h).
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    int miSlot = -1;
    int miProbeId = 0;
};
