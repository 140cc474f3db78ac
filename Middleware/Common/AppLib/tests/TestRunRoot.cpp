/*
 * Gives each test a private run root and lets it act as a plain libzmq peer or as the receiver of
 * the Logger's records. The fixture points UNIT_ROOT at a new folder before a test body runs, and
 * endpoints built afterwards lie below it. A log sink must therefore be made after that set-up,
 * and it binds its socket before it attaches the Logger. Reading the log is synchronised by a
 * numbered marker sent through the same path as the records, not by a fixed wait.
 */
#include "TestRunRoot.h"

#include "Logger.h"
#include "MqEndpoint.h"
#include "MqNames.h"

#include <rapidjson/document.h>
#include <zmq.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace applibtest {

namespace {

// One context serves all raw sockets of the process; it is made on first use and is not terminated
// here.
void* Context()
{
    static void* ctx = zmq_ctx_new();
    return ctx;
}

} // namespace

void RunRootTest::SetUp()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/arXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mRoot = tmpl;
    setenv("UNIT_ROOT", mRoot.c_str(), 1);
    ASSERT_EQ(MqEnsureIpcFolder(), 0);
}

void RunRootTest::TearDown()
{
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
    unsetenv("UNIT_ROOT");
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        // The predicate is asked once more after the deadline, so a condition that came true
        // during the last sleep still counts. It also runs at least once when the deadline is
        // zero.
        if (std::chrono::steady_clock::now() >= end)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

unsigned FreeTcpPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. The function
    // returns 0 if any step fails.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    unsigned port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

RawSocket::RawSocket(int type) : mSock(zmq_socket(Context(), type))
{
    // With no linger, closing the socket drops unsent messages instead of keeping them for a peer
    // that may be gone.
    int linger = 0;
    zmq_setsockopt(mSock, ZMQ_LINGER, &linger, sizeof(linger));
}

RawSocket::~RawSocket()
{
    zmq_close(mSock);
}

bool RawSocket::Bind(const std::string& endpoint)
{
    return zmq_bind(mSock, endpoint.c_str()) == 0;
}

bool RawSocket::Connect(const std::string& endpoint)
{
    return zmq_connect(mSock, endpoint.c_str()) == 0;
}

void RawSocket::Subscribe(const std::string& prefix)
{
    zmq_setsockopt(mSock, ZMQ_SUBSCRIBE, prefix.data(), prefix.size());
}

bool RawSocket::Send(const std::vector<std::string>& frames)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        // Every frame but the last carries ZMQ_SNDMORE: of three frames, the first two do. An
        // empty list sends nothing and returns true.
        const int flags = i + 1 < frames.size() ? ZMQ_SNDMORE : 0;
        if (zmq_send(mSock, frames[i].data(), frames[i].size(), flags) < 0)
            return false;
    }
    return true;
}

std::vector<std::string> RawSocket::Recv(int timeoutMs)
{
    std::vector<std::string> frames;
    zmq_pollitem_t item{mSock, 0, ZMQ_POLLIN, 0};
    if (zmq_poll(&item, 1, timeoutMs) <= 0)
        return frames;
    int more = 1;
    // ZeroMQ delivers a multipart message as a whole, so once the poll reports the first frame,
    // the rest can be read without waiting.
    while (more) {
        zmq_msg_t msg;
        zmq_msg_init(&msg);
        if (zmq_msg_recv(&msg, mSock, 0) < 0) {
            zmq_msg_close(&msg);
            break;
        }
        frames.emplace_back(static_cast<const char*>(zmq_msg_data(&msg)), zmq_msg_size(&msg));
        more = zmq_msg_more(&msg);
        zmq_msg_close(&msg);
    }
    return frames;
}

LogSink::LogSink() : mPull(ZMQ_PULL)
{
    mPull.Bind(MqIpcEndpoint(mqnames::kLoggerSink));
    Logger::GetInstance()->DetachMq();
    Logger::GetInstance()->AttachMqOverIpc();
}

LogSink::~LogSink()
{
    // The body runs before mPull is destroyed, so the Logger is detached while the socket is still
    // open.
    Logger::GetInstance()->DetachMq();
}

std::vector<std::string> LogSink::Records()
{
    // The number makes each call's marker distinct, so a late marker from an earlier call does not
    // end this one.
    const std::string marker = "sink-marker-" + std::to_string(++mMarker);
    Logger::GetInstance()->Notify(MsgLevel_Info, "marker", "%s", marker.c_str());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        std::vector<std::string> frames = mPull.Recv(100);
        if (frames.size() != 1)
            continue;
        if (frames[0].find(marker) != std::string::npos)
            return mRecords;
        // Earlier markers that arrive late are not kept as records.
        if (frames[0].find("\"sink-marker-") == std::string::npos)
            mRecords.push_back(frames[0]);
    }
    ADD_FAILURE() << "log sink marker never arrived";
    return mRecords;
}

std::vector<std::string> LogSink::Messages()
{
    std::vector<std::string> messages;
    for (const std::string& record : Records()) {
        rapidjson::Document doc;
        doc.Parse(record.c_str());
        if (doc.IsObject() && doc.HasMember("Message") && doc["Message"].IsString())
            messages.emplace_back(doc["Message"].GetString());
    }
    return messages;
}

size_t LogSink::Count(const std::string& needle)
{
    size_t n = 0;
    // Counts messages, not occurrences: one that contains the needle twice adds one.
    for (const std::string& m : Messages())
        if (m.find(needle) != std::string::npos)
            ++n;
    return n;
}

} // namespace applibtest
