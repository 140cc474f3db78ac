#include "MqReactor.h"

#include "LogSite.h"
#include "LogText.h"
#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqLoop.h"
#include "MqMsgPart.h"
#include "MqPublishers.h"

#include <czmq.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

Logger* MqReactor::mpLogger = nullptr;
LogLevel_e MqReactor::mLogLevel = MsgLevel_Warn;

namespace {

// A reader takes the messages that are already waiting in one call, up to
// this many and for at most kReadBudget: the loop's poll and bookkeeping
// then cost once per burst rather than once per message, and the loop runs
// its due timers between calls, so neither many small messages nor a few
// large ones hold a timer back by more than the budget and one message.
// Each socket has its own budget per wake-up: a flood on one leaves the
// other its turn in the same wake-up.
constexpr int kMaxMessagesPerWake = 32;
constexpr auto kReadBudget = std::chrono::milliseconds(5);

// A text handed to the callbacks keeps its storage for the next message,
// unless a large message grew it past this: then it is given back at once,
// so one large message does not stay held while the program waits.
constexpr size_t kKeepTextBytes = 64 * 1024;

void ReleaseIfLarge(std::string* text)
{
    if (text->capacity() > kKeepTextBytes)
        std::string().swap(*text);
}

bool Interrupted()
{
    return zsys_interrupted != 0;
}

// Receives the rest of a message whose last frame said more follows.
void DropRest(void* handle, bool more)
{
    while (more) {
        cMqMsgPart extra;
        if (!extra.Recv(handle))
            return;
        more = extra.More();
    }
}

// Receives and drops one waiting message.
void DropMessage(void* handle)
{
    cMqMsgPart first;
    if (first.Recv(handle))
        DropRest(handle, first.More());
}

} // namespace

template <typename Result, typename Operation>
Result MqReactor::Guarded(Result fallback, Operation operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc& e) {
        SITE_CRITICAL("Exception Bad alloc %s", e.what());
    } catch (const std::exception& e) {
        SITE_CRITICAL("Exception %s", e.what());
    } catch (...) {
        SITE_CRITICAL("Exception %s", "of unknown type");
    }
    return fallback;
}

MqReactor::MqReactor()
{
    // CZMQ registers its shutdown with atexit on first use; the derived
    // GetInstance registers the instance after this, so it is deleted first.
    mbIsValidReactor = zsys_init() != nullptr;
    mpLoop = std::make_unique<cMqLoop>();
    mpLogger = Logger::GetInstance();
}

MqReactor::~MqReactor()
{
    CloseMq();
}

uint64_t MqReactor::LoopPasses() const
{
    return mpLoop->Passes();
}

uint64_t MqReactor::SocketEventQueries() const
{
    return mpLoop->Asks();
}

bool MqReactor::SetReceiveHighWaterMark(bool binary, int messages)
{
    const int index = binary ? 1 : 0;
    if (!mbIsValidReactor || messages < 0 || Subs(binary).Connected())
        return false;
    mReceiveHwm[index] = messages; // each socket of the kind takes it
    return true;
}

bool MqReactor::AddMqSubsOverIpc(const char* name, mqTopics_t topics, int rows, bool binary)
{
    if (!mbIsValidReactor || name == nullptr || topics == nullptr || rows < 1)
        return false;
    return Guarded(false, [&] {
        return ConnectAndSubscribe(MqIpcEndpoint(name).c_str(), topics, rows, binary, true);
    });
}

bool MqReactor::AddMqSubsOverTcp(const char* address, uint32_t port, mqTopics_t topics, int rows,
                                 bool binary)
{
    if (!mbIsValidReactor || address == nullptr || topics == nullptr || rows < 1)
        return false;
    return Guarded(false, [&] {
        return ConnectAndSubscribe(MqTcpEndpoint(address, port).c_str(), topics, rows, binary,
                                   false);
    });
}

namespace {

// Rows of 128 characters from texts, one after the other; a text that does
// not fit leaves its row unterminated, so SubscribeRow refuses and logs it
// like any such row.
std::vector<char> TopicRows(const std::vector<const char*>& topics)
{
    std::vector<char> rows(topics.size() * kMqTopicRowSize, '\0');
    char* row = rows.data();
    for (const char* topic : topics) {
        if (topic != nullptr)
            std::strncpy(row, topic, kMqTopicRowSize);
        row += kMqTopicRowSize;
    }
    return rows;
}

mqTopics_t RowsOf(const std::vector<char>& rows)
{
    return reinterpret_cast<mqTopics_t>(rows.data());
}

int RowCount(const std::vector<char>& rows)
{
    return static_cast<int>(rows.size() / kMqTopicRowSize);
}

} // namespace

bool MqReactor::AddMqSubsOverIpc(const char* name, const std::vector<const char*>& topics, bool binary)
{
    const std::vector<char> rows = TopicRows(topics);
    return AddMqSubsOverIpc(name, RowsOf(rows), RowCount(rows), binary);
}

bool MqReactor::AddMqSubsOverTcp(const char* address, uint32_t port, const std::vector<const char*>& topics,
                                 bool binary)
{
    const std::vector<char> rows = TopicRows(topics);
    return AddMqSubsOverTcp(address, port, RowsOf(rows), RowCount(rows), binary);
}

bool MqReactor::ConnectAndSubscribe(const char* endpoint, mqTopics_t topics, int rows,
                                    bool binary, bool ipcForm)
{
    SITE_DEBUG("Tryig to connect %s", endpoint);
    const int index = binary ? 1 : 0;
    const bool first = !Subs(binary).Connected();
    if (!Subs(binary).Connect(endpoint, mReceiveHwm[index])) {
        // The kind keeps its other endpoints and subscriptions.
        SITE_ERROR("Failed to connect to %s", endpoint);
        return false;
    }
    if (first && mbServed[index])
        RegisterReader(Subs(binary).Socket(), binary);
    Touched(binary); // a connect takes the socket's pending commands
    SITE_INFO("Connected to %s", endpoint);
    for (int i = 0; i < rows; ++i)
        SubscribeRow(binary, topics[i], i, ipcForm);
    return true;
}

void MqReactor::SubscribeRow(bool binary, const char* row, int index, bool ipcForm)
{
    // A row without a terminator would make the subscription read past it.
    if (memchr(row, '\0', kMqTopicRowSize) == nullptr) {
        SITE_ERROR("Failed to subscribed %d: %.128s", index, row);
        return;
    }
    Subs(binary).Subscribe(row);
    Touched(binary);
    ++mlTopics;
    if (ipcForm)
        SITE_DEBUG("%u: Subscribed %d: %s", mlTopics, index, row);
    else
        SITE_DEBUG("%u: Subscribed %s", mlTopics, row);
}

bool MqReactor::SubscribeTopic(const char* topic, int length, bool binary)
{
    if (!mbIsValidReactor || topic == nullptr || length < 1 ||
        length >= static_cast<int>(kMqTopicRowSize))
        return false;
    Subs(binary).Subscribe(topic);
    Touched(binary);
    ++mlTopics;
    SITE_DEBUG("%u: Subscribed %s", mlTopics, LogShownText(topic).c_str());
    return true;
}

bool MqReactor::UnsubscribeTopics(mqTopics_t topics, int rows, bool binary)
{
    if (!mbIsValidReactor || topics == nullptr || rows < 1)
        return false;
    for (int i = 0; i < rows; ++i) {
        if (memchr(topics[i], '\0', kMqTopicRowSize) == nullptr)
            continue; // never subscribed: see SubscribeRow
        Subs(binary).Unsubscribe(topics[i]);
        Touched(binary);
        SITE_DEBUG("%u: Unsubscribed %s", mlTopics, topics[i]);
    }
    return true;
}

int MqReactor::TimerTrampoline(int timerId, void* arg)
{
    const TimerEntry* entry = static_cast<const TimerEntry*>(arg);
    return Guarded(0, [&] { return entry->callback(nullptr, timerId, entry->arg); });
}

int MqReactor::RestoreTimer(int, void* arg)
{
    MqReactor* self = static_cast<MqReactor*>(arg);
    for (bool binary : {false, true}) {
        Guarded(0, [&] {
            return self->Subs(binary).RestoreIfDue([&](zsock_t* old, zsock_t* made) {
                self->mpLoop->EndReader(old);
                if (self->mbServed[binary ? 1 : 0])
                    self->RegisterReader(made, binary);
            });
        });
    }
    return 0;
}

int MqReactor::ServePublishers(void*)
{
    return Guarded(-1, [] { return cMqPublishers::ServeOwn(); });
}

int MqReactor::AddTimer(pReactorTimerCallback callback, void* arg, uint32_t delayMs,
                        uint32_t repeat)
{
    if (!mbIsValidReactor || callback == nullptr)
        return -1;
    return Guarded(-1, [&] {
        mTimerEntries.push_back(TimerEntry{callback, arg});
        const int id = mpLoop->AddTimer(delayMs, repeat, &MqReactor::TimerTrampoline, &mTimerEntries.back());
        if (id == -1) {
            mTimerEntries.pop_back();
            return -1;
        }
        ++mlTimers;
        return id;
    });
}

int MqReactor::EndTimer(int timerId)
{
    if (!mbIsValidReactor || timerId == -1)
        return -1;
    mpLoop->EndTimer(timerId);
    return 0;
}

void MqReactor::RegisterReader(zsock_t* sock, bool binary)
{
    // Registering again (a second StartLoop) replaces the reader.
    mpLoop->AddReader(sock, binary ? &MqReactor::ReaderCallbackForBinaryData : &MqReactor::ReaderCallback, this);
    SITE_DEBUG("Reacter reader registered");
}

void MqReactor::Touched(bool binary)
{
    if (Subs(binary).Connected())
        mpLoop->Touched(Subs(binary).Socket());
}

void MqReactor::ServeKind(bool binary)
{
    mbServed[binary ? 1 : 0] = true;
    if (Subs(binary).Connected())
        RegisterReader(Subs(binary).Socket(), binary);
}

bool MqReactor::SetMqSubsReader(MqDataType_e type)
{
    if (!mbIsValidReactor || (type & MQ_DATA_TYPE_STRING_AND_BINARY) == 0)
        return false;
    if (type & MQ_DATA_TYPE_STRING)
        ServeKind(false);
    if (type & MQ_DATA_TYPE_BINARY)
        ServeKind(true);
    return true;
}

bool MqReactor::StartLoop(MqDataType_e type)
{
    if (!mbIsValidReactor)
        return false;
    const bool registered = SetMqSubsReader(type);
    mpLoop->SetAfterPass(&MqReactor::ServePublishers, nullptr);
    // Before the limit, which then leaves the program its own count.
    if (mRestoreTimer == -1)
        mRestoreTimer = mpLoop->AddTimer(kMqServeEvery / std::chrono::milliseconds(1), 0, &MqReactor::RestoreTimer,
                                         this);
    if (mlTimers != 0)
        mpLoop->SetMaxTimers(mlMaxTimers + (mRestoreTimer != -1 ? 1 : 0));
    if (!registered)
        return false;
    (void)mpLoop->Run();
    return true;
}

void MqReactor::CloseMq()
{
    // Invalid first: a reader running this (from its callback) sees its
    // socket gone before it is destroyed.
    mbIsValidReactor = false;
    for (bool binary : {false, true}) {
        mbServed[binary ? 1 : 0] = false;
        Subs(binary).Close([this](zsock_t* doomed) {
            if (mpLoop != nullptr)
                mpLoop->EndReader(doomed);
        });
    }
}

int MqReactor::Finish(int rv)
{
    if (rv == -1)
        SITE_ERROR("Got rv = %d. Exiting from reactor loop ...", rv);
    return (rv == -1 || Interrupted()) ? -1 : 0;
}

bool MqReactor::ReadStringMessage(void* handle, int* rv)
{
    cMqMsgPart topic;
    if (!topic.Recv(handle))
        return false;
    topic.CopyTo(&mTopicText);
    bool more = topic.More();
    bool hasData = false;
    if (more) {
        cMqMsgPart data;
        hasData = data.Recv(handle);
        if (hasData)
            data.CopyTo(&mDataText);
        more = hasData && data.More();
    }
    DropRest(handle, more); // frames after the second are not read
    const char* text = hasData ? mDataText.c_str() : nullptr;
    *rv = Guarded(0, [&] { return mpReactorReaderCallback(mTopicText.c_str(), text); });
    ReleaseIfLarge(&mTopicText);
    ReleaseIfLarge(&mDataText);
    return true;
}

bool MqReactor::ReadBinaryMessage(void* handle, int* rv)
{
    cMqMsgPart topic;
    if (!topic.Recv(handle))
        return false;
    topic.CopyTo(&mTopicText);
    // The frames stay in libzmq's messages (small ones inside them): no
    // allocation per frame, and the callback reads them in place of a zmsg.
    mBinaryFrames.Clear();
    bool more = topic.More();
    while (more) {
        if (!mBinaryFrames.ReceiveNext(handle, &more))
            break;
    }
    *rv = Guarded(0, [&] { return mpReactorReaderCallbackForBinaryData(mTopicText.c_str(), mBinaryFrames); });
    mBinaryFrames.Clear();
    ReleaseIfLarge(&mTopicText);
    return true;
}

int MqReactor::Serve(zsock_t* sock, bool binary)
{
    void* handle = zsock_resolve(sock);
    const auto deadline = std::chrono::steady_clock::now() + kReadBudget;
    for (int i = 0; i < kMaxMessagesPerWake; ++i) {
        // At least one message per call, so a slow callback still advances.
        if (i != 0 && std::chrono::steady_clock::now() >= deadline)
            break;
        int rv = 0;
        const bool got = binary ? ReadBinaryMessage(handle, &rv) : ReadStringMessage(handle, &rv);
        if (!got)
            break;
        if (rv == -1 || Interrupted())
            return Finish(rv);
        // The callback may have closed the sockets.
        if (!mbIsValidReactor)
            break;
    }
    return Interrupted() ? -1 : 0;
}

int MqReactor::ReaderCallback(zsock_t* sock, void* arg)
{
    MqReactor* self = static_cast<MqReactor*>(arg);
    if (self == nullptr || self->mpReactorReaderCallback == nullptr) {
        DropMessage(zsock_resolve(sock)); // or the loop calls again for it
        return Interrupted() ? -1 : 0;
    }
    return self->Serve(sock, false);
}

int MqReactor::ReaderCallbackForBinaryData(zsock_t* sock, void* arg)
{
    MqReactor* self = static_cast<MqReactor*>(arg);
    if (self == nullptr || self->mpReactorReaderCallbackForBinaryData == nullptr) {
        DropMessage(zsock_resolve(sock));
        return Interrupted() ? -1 : 0;
    }
    return self->Serve(sock, true);
}
