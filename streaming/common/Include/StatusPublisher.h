#pragma once
// The publishers' status socket: "StreamConnStatus" (host, port and whether
// the data channel is open) and "StreamCmdStatus" (a viewer's text from the
// data channel, passed on unchanged up to 2047 bytes). Texts are written by
// a JSON writer.
//
// Thread-safe: the main thread and the stream loops both report status; one
// lock keeps them off the socket at the same time. Send results are true
// when the message was queued; without a socket nothing is sent (false).

#include "LineSink.h"
#include "MqPubHandler.h"

#include <mutex>
#include <string>

class cStatusPublisher
{
public:
    static constexpr size_t kMaxCmdStatus = 2047;

    explicit cStatusPublisher(LineSink lines) : mLines(std::move(lines)) {}
    ~cStatusPublisher() { Destroy(); }
    cStatusPublisher(const cStatusPublisher&) = delete;
    cStatusPublisher& operator=(const cStatusPublisher&) = delete;

    // Binds tcp://<address>:<port>; true when bound.
    [[nodiscard]] bool BindTcp(const char* address, unsigned port);
    // Binds ipc://<message folder>/<name>; true when bound.
    [[nodiscard]] bool BindIpc(const char* name);
    void Destroy();
    bool Bound();

    // The option card's form: {"ID":"<n>","Host":…,"Port":…,"ConnStatus":…}.
    bool SendCardConnStatus(int zmqId, const std::string& host, int port, bool connected);
    // The main board's form: {"StreamId":…,"Host":…,"Port":…,"ConnStatus":…}.
    bool SendBoardConnStatus(const std::string& streamId, const std::string& host, int port, bool connected);
    // The viewer's text as it came, cut at kMaxCmdStatus bytes.
    bool SendCmdStatus(const std::string& text);

private:
    bool Send(const char* topic, const std::string& text);

    LineSink mLines;
    std::mutex mLock;
    MqSock_t* mpSock = nullptr;
};
