#include "MqReactor.h"

#include "LogSite.h"
#include "MqEndpoint.h"

#include <czmq.h>

#include <cstring>
#include <exception>
#include <new>
#include <string>

Logger* MqReactor::mpLogger = nullptr;
LogLevel_e MqReactor::mLogLevel = MsgLevel_Warn;

namespace {

constexpr const char* kFile = "MqReactor.cpp";

bool Interrupted()
{
    return zsys_interrupted != 0;
}

// Everything one received message owns; freed when the reader returns, also
// when the program's callback throws.
struct ReceivedMessage
{
    zmsg_t* msg = nullptr;
    char* topic = nullptr;
    char* data = nullptr;

    ReceivedMessage() = default;
    ReceivedMessage(const ReceivedMessage&) = delete;
    ReceivedMessage& operator=(const ReceivedMessage&) = delete;
    ~ReceivedMessage()
    {
        zstr_free(&data);
        zstr_free(&topic);
        zmsg_destroy(&msg);
    }
};

} // namespace

MqReactor::MqReactor()
{
    // CZMQ registers its shutdown with atexit on first use; the derived
    // GetInstance registers DeleteInstance after this, so it runs first.
    zsys_init();
    mpLoop = zloop_new();
    if (mpLoop != nullptr) {
        mpSock = zsock_new(ZMQ_SUB);
        mpSockBin = zsock_new(ZMQ_SUB);
    }
    if (mpLoop != nullptr && mpSock != nullptr && mpSockBin != nullptr) {
        mbIsValidReactor = true;
    } else {
        zsock_destroy(&mpSock);
        zsock_destroy(&mpSockBin);
        zloop_destroy(&mpLoop);
    }
    mpLogger = Logger::GetInstance();
}

MqReactor::~MqReactor()
{
    CloseMq();
    zloop_destroy(&mpLoop);
}

bool MqReactor::AddMqSubsOverIpc(const char* name, mqTopics_t topics, int rows, bool binary)
{
    if (!mbIsValidReactor || name == nullptr || topics == nullptr || rows < 1)
        return false;
    try {
        const std::string endpoint = MqIpcEndpoint(name);
        return ConnectAndSubscribe(endpoint.c_str(), topics, rows, binary, true);
    } catch (const std::bad_alloc& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception Bad alloc %s", e.what());
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    }
    return false;
}

bool MqReactor::AddMqSubsOverTcp(const char* address, uint32_t port, mqTopics_t topics, int rows,
                                 bool binary)
{
    if (!mbIsValidReactor || address == nullptr || topics == nullptr || rows < 1)
        return false;
    try {
        const std::string endpoint = MqTcpEndpoint(address, port);
        return ConnectAndSubscribe(endpoint.c_str(), topics, rows, binary, false);
    } catch (const std::bad_alloc& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception Bad alloc %s", e.what());
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    }
    return false;
}

bool MqReactor::ConnectAndSubscribe(const char* endpoint, mqTopics_t topics, int rows,
                                    bool binary, bool ipcForm)
{
    zsock_t* sock = Socket(binary);
    if (sock == nullptr)
        return false;
    APPLIB_LOG_DEBUG(kFile, "Tryig to connect %s", endpoint);
    if (zsock_connect(sock, "%s", endpoint) != 0) {
        // The socket keeps its other endpoints and subscriptions.
        APPLIB_LOG_ERROR(kFile, "Failed to connect to %s", endpoint);
        return false;
    }
    APPLIB_LOG_INFO(kFile, "Connected to %s", endpoint);
    for (int i = 0; i < rows; ++i)
        SubscribeRow(sock, topics[i], i, ipcForm);
    return true;
}

void MqReactor::SubscribeRow(zsock_t* sock, const char* row, int index, bool ipcForm)
{
    // A row without a terminator would make the subscription read past it.
    if (memchr(row, '\0', kMqTopicRowSize) == nullptr) {
        APPLIB_LOG_ERROR(kFile, "Failed to subscribed %d: %.128s", index, row);
        return;
    }
    zsock_set_subscribe(sock, row);
    ++mlTopics;
    if (ipcForm)
        APPLIB_LOG_DEBUG(kFile, "%u: Subscribed %d: %s", mlTopics, index, row);
    else
        APPLIB_LOG_DEBUG(kFile, "%u: Subscribed %s", mlTopics, row);
}

bool MqReactor::SubscribeTopic(const char* topic, int length, bool binary)
{
    if (!mbIsValidReactor || topic == nullptr || length < 1 ||
        length >= static_cast<int>(kMqTopicRowSize))
        return false;
    zsock_t* sock = Socket(binary);
    if (sock == nullptr)
        return false;
    try {
        zsock_set_subscribe(sock, topic);
        ++mlTopics;
        APPLIB_LOG_DEBUG(kFile, "%u: Subscribed %s", mlTopics, topic);
        return true;
    } catch (const std::bad_alloc& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception Bad alloc %s", e.what());
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    }
    return false;
}

bool MqReactor::UnsubscribeTopics(mqTopics_t topics, int rows, bool binary)
{
    if (!mbIsValidReactor || topics == nullptr || rows < 1)
        return false;
    zsock_t* sock = Socket(binary);
    if (sock == nullptr)
        return false;
    try {
        for (int i = 0; i < rows; ++i) {
            if (memchr(topics[i], '\0', kMqTopicRowSize) == nullptr)
                continue; // never subscribed: see SubscribeRow
            zsock_set_unsubscribe(sock, topics[i]);
            APPLIB_LOG_DEBUG(kFile, "%u: Unsubscribed %s", mlTopics, topics[i]);
        }
        return true;
    } catch (const std::bad_alloc& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception Bad alloc %s", e.what());
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    }
    return false;
}

int MqReactor::TimerTrampoline(zloop_t* loop, int timerId, void* arg)
{
    const TimerEntry* entry = static_cast<const TimerEntry*>(arg);
    try {
        return entry->callback(loop, timerId, entry->arg);
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    } catch (...) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", "of unknown type");
    }
    return Interrupted() ? -1 : 0;
}

int MqReactor::AddTimer(pReactorTimerCallback callback, void* arg, uint32_t delayMs,
                        uint32_t repeat)
{
    if (!mbIsValidReactor || callback == nullptr)
        return -1;
    mTimerEntries.push_back(TimerEntry{callback, arg});
    int id = zloop_timer(mpLoop, delayMs, repeat, &MqReactor::TimerTrampoline,
                         &mTimerEntries.back());
    if (id == -1) {
        mTimerEntries.pop_back();
        return -1;
    }
    ++mlTimers;
    return id;
}

int MqReactor::EndTimer(int timerId)
{
    if (!mbIsValidReactor || timerId == -1)
        return -1;
    zloop_timer_end(mpLoop, timerId);
    return 0;
}

void MqReactor::RegisterReader(zsock_t* sock, bool binary)
{
    // Registering again (a second StartLoop) must not add a second reader.
    zloop_reader_end(mpLoop, sock);
    zloop_reader_fn* reader = binary ? &MqReactor::ReaderCallbackForBinaryData
                                     : &MqReactor::ReaderCallback;
    if (zloop_reader(mpLoop, sock, reader, this) == 0)
        APPLIB_LOG_DEBUG(kFile, "Reacter reader registered");
    zloop_reader_set_tolerant(mpLoop, sock);
}

bool MqReactor::SetMqSubsReader(MqDataType_e type)
{
    if (!mbIsValidReactor || (type & MQ_DATA_TYPE_STRING_AND_BINARY) == 0)
        return false;
    if (type & MQ_DATA_TYPE_STRING)
        RegisterReader(mpSock, false);
    if (type & MQ_DATA_TYPE_BINARY)
        RegisterReader(mpSockBin, true);
    return true;
}

bool MqReactor::StartLoop(MqDataType_e type)
{
    if (!mbIsValidReactor)
        return false;
    const bool registered = SetMqSubsReader(type);
    if (mlTimers != 0)
        zloop_set_max_timers(mpLoop, mlMaxTimers);
    if (!registered)
        return false;
    zloop_start(mpLoop);
    return true;
}

void MqReactor::CloseMq()
{
    for (zsock_t** sock : {&mpSock, &mpSockBin}) {
        if (*sock == nullptr)
            continue;
        zsock_t* doomed = *sock;
        *sock = nullptr;
        mbIsValidReactor = false;
        if (mpLoop != nullptr)
            zloop_reader_end(mpLoop, doomed);
        zsock_destroy(&doomed);
    }
}

int MqReactor::Finish(int rv)
{
    if (rv == -1)
        APPLIB_LOG_ERROR(kFile, "Got rv = %d. Exiting from reactor loop ...", rv);
    return (rv == -1 || Interrupted()) ? -1 : 0;
}

int MqReactor::ReaderCallback(zloop_t*, zsock_t* sock, void* arg)
{
    MqReactor* self = static_cast<MqReactor*>(arg);
    ReceivedMessage m;
    m.msg = zmsg_recv_nowait(sock); // also drops it when nobody reads it
    if (self == nullptr || self->mpReactorReaderCallback == nullptr || m.msg == nullptr)
        return Interrupted() ? -1 : 0;
    m.topic = zmsg_popstr(m.msg);
    if (m.topic == nullptr)
        return Interrupted() ? -1 : 0;
    m.data = zmsg_popstr(m.msg);
    int rv = 0;
    try {
        rv = self->mpReactorReaderCallback(m.topic, m.data);
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    } catch (...) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", "of unknown type");
    }
    return Finish(rv);
}

int MqReactor::ReaderCallbackForBinaryData(zloop_t*, zsock_t* sock, void* arg)
{
    MqReactor* self = static_cast<MqReactor*>(arg);
    ReceivedMessage m;
    m.msg = zmsg_recv_nowait(sock);
    if (self == nullptr || self->mpReactorReaderCallbackForBinaryData == nullptr ||
        m.msg == nullptr)
        return Interrupted() ? -1 : 0;
    m.topic = zmsg_popstr(m.msg);
    if (m.topic == nullptr)
        return Interrupted() ? -1 : 0;
    int rv = 0;
    try {
        rv = self->mpReactorReaderCallbackForBinaryData(m.topic, m.msg);
    } catch (const std::exception& e) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", e.what());
    } catch (...) {
        APPLIB_LOG_CRITICAL(kFile, "Exception %s", "of unknown type");
    }
    return Finish(rv);
}
