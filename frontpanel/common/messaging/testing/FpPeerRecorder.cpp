/*
 * Subscribes to everything on a set of endpoints and keeps each message, checked against the
 * document table, in a log that tests count and wait on. Start launches a thread that creates,
 * connects and closes the socket itself, and returns once that thread has reported whether
 * connecting worked. From then on the thread adds to mLog until Stop sets mStop and joins it.
 */
#include "FpPeerRecorder.h"

#include "FpDocuments.h"
#include "MqEndpoint.h"
#include "testsupport/RawZmqSocket.h"

#include <zmq.h>

#include <future>

namespace fptest {

namespace {

constexpr std::chrono::milliseconds kPoll(20); // how soon Stop is noticed

FpRecordedMessage Record(std::vector<std::string> frames)
{
    FpRecordedMessage message;
    message.received = std::chrono::steady_clock::now();
    message.frames = std::move(frames);
    message.topic = message.frames.empty() ? "" : message.frames[0];
    message.body = message.frames.size() > 1 ? message.frames[1] : "";
    // The size test comes first, so a message of one or three frames never reaches the table; its
    // formWhy tells the frame count instead.
    message.formOk = message.frames.size() == 2 &&
                     FpBodyMatchesTopic(message.topic, message.body, &message.formWhy);
    if (message.frames.size() != 2)
        message.formWhy = std::to_string(message.frames.size()) + " frames, 2 expected";
    return message;
}

} // namespace

bool cFpPeerRecorder::Start(const std::vector<std::string>& endpoints)
{
    // A joinable thread means a recording has not been stopped yet; assigning a new thread over it
    // would call std::terminate.
    if (mThread.joinable())
        return false;
    mStop = false;
    std::promise<bool> connected;
    std::future<bool> result = connected.get_future();
    mThread = std::thread(&cFpPeerRecorder::Run, this, endpoints, &connected);
    if (result.get())
        return true;
    // Run returns right after reporting false. The join leaves mThread not joinable, so Start can
    // be tried again.
    mThread.join();
    return false;
}

bool cFpPeerRecorder::StartIpc(const std::vector<std::string>& names)
{
    std::vector<std::string> endpoints;
    for (const std::string& name : names)
        endpoints.push_back(MqIpcEndpoint(name.c_str()));
    return Start(endpoints);
}

void cFpPeerRecorder::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

size_t cFpPeerRecorder::Count(const std::string& topic) const
{
    return mLog.Count([&](const FpRecordedMessage& m) { return m.topic == topic; });
}

std::optional<FpRecordedMessage> cFpPeerRecorder::WaitFor(const std::string& topic,
                                                          std::chrono::milliseconds timeout,
                                                          size_t from) const
{
    return mLog.WaitFor([&](const FpRecordedMessage& m) { return m.topic == topic; }, timeout,
                        from);
}

void cFpPeerRecorder::Run(std::vector<std::string> endpoints, std::promise<bool>* connected)
{
    // The socket lives and dies in this thread.
    testsupport::cRawZmqSocket sub(ZMQ_SUB);
    bool ok = true;
    for (const std::string& endpoint : endpoints)
        ok = ok && sub.Connect(endpoint);
    ok = ok && sub.Subscribe("");
    connected->set_value(ok);
    if (!ok)
        return;
    while (!mStop.load()) {
        std::vector<std::string> frames = sub.Recv(kPoll);
        if (!frames.empty())
            mLog.Add(Record(std::move(frames)));
    }
}

} // namespace fptest
