// sub-count: subscribers that count what a publisher of the unit sends them,
// as the analysis card's programs subscribe the main board's states: --sockets
// libzmq SUB sockets (libzmq's own reconnection, as the programs' have),
// each connected to --connect and subscribed to everything, for --seconds
// or until stopped (SIGTERM, SIGINT). At its end it prints one line:
//   "sub-count: sockets N, messages M, longest gap G ms, longest wait W ms,
//   connections ended E, served P %, all served after F ms"
// G: the longest time any socket went without a message, from the first
// message all of them had to the end. W: the same, each time counted from
// the later of the socket's last message and the last end of its
// connection: how long a socket waited for a message after the publisher
// dropped its connection, or else after its last one. A connection counts
// once its handshake finished (the publisher served it): one the publisher
// refuses or holds never ends, so a socket kept out waits from the end of
// the last one it was served on, while one served again before the next
// drop waits from that drop. E: the served connections that ended, all
// sockets together. served: the share of 100 ms windows since that first
// message in which a socket had one, over all sockets; F: from the start to
// that first message all had, -1 when some never had one.

#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t gStop = 0;

void OnStop(int)
{
    gStop = 1;
}

struct Socket
{
    void* sock = nullptr;
    void* monitor = nullptr; // the socket's connection events
    long messages = 0;
    Clock::time_point last{};
    Clock::duration longest{};
    bool connected = false;  // on a connection whose handshake finished
    Clock::time_point ended{}; // the last such connection ended
    long ends = 0;
    Clock::duration longestWait{};
    std::vector<bool> windows; // 100 ms windows with a message, from the start
};

constexpr auto kWindow = std::chrono::milliseconds(100);

// Watches s's connections through a PAIR socket of its own (before it
// connects, so the first handshake is seen too).
bool Monitor(void* context, Socket* s, size_t index)
{
    const std::string endpoint = "inproc://sub-count-monitor-" + std::to_string(index);
    if (zmq_socket_monitor(s->sock, endpoint.c_str(), ZMQ_EVENT_HANDSHAKE_SUCCEEDED | ZMQ_EVENT_DISCONNECTED) != 0)
        return false;
    s->monitor = zmq_socket(context, ZMQ_PAIR);
    const int linger = 0;
    return s->monitor != nullptr && zmq_setsockopt(s->monitor, ZMQ_LINGER, &linger, sizeof linger) == 0 &&
           zmq_connect(s->monitor, endpoint.c_str()) == 0;
}

// Takes the connection events waiting on s's monitor, seen at `now`.
void ReadEvents(Socket* s, Clock::time_point now)
{
    for (;;) {
        zmq_msg_t frame;
        zmq_msg_init(&frame);
        if (zmq_msg_recv(&frame, s->monitor, ZMQ_DONTWAIT) < 0) {
            zmq_msg_close(&frame);
            return;
        }
        uint16_t event = 0;
        if (zmq_msg_size(&frame) >= sizeof event)
            std::memcpy(&event, zmq_msg_data(&frame), sizeof event);
        // The endpoint's frame follows.
        bool more = zmq_msg_more(&frame) != 0;
        while (more && zmq_msg_recv(&frame, s->monitor, 0) >= 0)
            more = zmq_msg_more(&frame) != 0;
        zmq_msg_close(&frame);
        if (event == ZMQ_EVENT_HANDSHAKE_SUCCEEDED) {
            s->connected = true;
        } else if (event == ZMQ_EVENT_DISCONNECTED && s->connected) {
            s->connected = false;
            s->ended = now;
            ++s->ends;
        }
    }
}

// How long s has waited at `now`: since its last message or the last end of
// its connection, the later.
Clock::duration Waited(const Socket& s, Clock::time_point now)
{
    return now - std::max(s.last, s.ended);
}

long Ms(Clock::duration d)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

} // namespace

int main(int argc, char** argv)
{
    std::string connect;
    int count = 1;
    int seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        if (o == "--connect")
            connect = argv[i + 1];
        else if (o == "--sockets")
            count = std::atoi(argv[i + 1]);
        else if (o == "--seconds")
            seconds = std::atoi(argv[i + 1]);
    }
    if (connect.empty() || count <= 0 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: sub-count --connect ENDPOINT [--sockets N] [--seconds S]\n");
        return 2;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    void* context = zmq_ctx_new();
    std::vector<Socket> sockets(static_cast<size_t>(count));
    std::vector<zmq_pollitem_t> items; // the sockets, then their monitors
    for (size_t i = 0; i < sockets.size(); ++i) {
        Socket& s = sockets[i];
        s.sock = zmq_socket(context, ZMQ_SUB);
        const int linger = 0;
        zmq_setsockopt(s.sock, ZMQ_LINGER, &linger, sizeof linger);
        zmq_setsockopt(s.sock, ZMQ_SUBSCRIBE, "", 0);
        if (!Monitor(context, &s, i)) {
            std::fprintf(stderr, "sub-count: cannot watch a socket's connections: %s\n", zmq_strerror(zmq_errno()));
            return 1;
        }
        if (zmq_connect(s.sock, connect.c_str()) != 0) {
            std::fprintf(stderr, "sub-count: cannot connect %s: %s\n", connect.c_str(), zmq_strerror(zmq_errno()));
            return 1;
        }
        items.push_back(zmq_pollitem_t{s.sock, 0, ZMQ_POLLIN, 0});
    }
    for (const Socket& s : sockets)
        items.push_back(zmq_pollitem_t{s.monitor, 0, ZMQ_POLLIN, 0});
    const Clock::time_point begun = Clock::now();
    const Clock::time_point end = begun + std::chrono::seconds(seconds);
    Clock::time_point from{}; // all sockets had a message
    while (gStop == 0 && Clock::now() < end) {
        if (zmq_poll(items.data(), static_cast<int>(items.size()), 50) < 0)
            continue;
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < sockets.size(); ++i) {
            Socket& s = sockets[i];
            if ((items[sockets.size() + i].revents & ZMQ_POLLIN) != 0)
                ReadEvents(&s, now);
            if ((items[i].revents & ZMQ_POLLIN) == 0)
                continue;
            zmq_msg_t msg;
            zmq_msg_init(&msg);
            while (zmq_msg_recv(&msg, s.sock, ZMQ_DONTWAIT) >= 0) {
                if (zmq_msg_more(&msg) != 0)
                    continue;
                ++s.messages;
                if (from != Clock::time_point{}) {
                    s.longest = std::max(s.longest, now - s.last);
                    s.longestWait = std::max(s.longestWait, Waited(s, now));
                    const size_t window = static_cast<size_t>((now - from) / kWindow);
                    s.windows.resize(std::max(s.windows.size(), window + 1));
                    s.windows[window] = true;
                }
                s.last = now;
            }
            zmq_msg_close(&msg);
        }
        if (from == Clock::time_point{} &&
            std::all_of(sockets.begin(), sockets.end(), [](const Socket& s) { return s.messages > 0; })) {
            from = now;
            for (Socket& s : sockets)
                s.last = now;
        }
    }
    const Clock::time_point stopped = Clock::now();
    long messages = 0;
    long ends = 0;
    Clock::duration longest{};
    Clock::duration longestWait{};
    size_t served = 0;
    const size_t windows = from == Clock::time_point{} ? 0 : static_cast<size_t>((stopped - from) / kWindow);
    for (Socket& s : sockets) {
        messages += s.messages;
        ends += s.ends;
        if (from != Clock::time_point{}) {
            longest = std::max({longest, s.longest, stopped - s.last});
            longestWait = std::max({longestWait, s.longestWait, Waited(s, stopped)});
        }
        s.windows.resize(windows);
        served += static_cast<size_t>(std::count(s.windows.begin(), s.windows.end(), true));
        zmq_close(s.monitor);
        zmq_close(s.sock);
    }
    zmq_ctx_term(context);
    const bool all = from != Clock::time_point{};
    std::printf("sub-count: sockets %d, messages %ld, longest gap %ld ms, longest wait %ld ms, connections ended %ld, "
                "served %.0f %%, all served after %ld ms\n",
                count, messages, all ? Ms(longest) : -1, all ? Ms(longestWait) : -1, ends,
                windows == 0 ? 0.0 : 100.0 * static_cast<double>(served) / static_cast<double>(windows * sockets.size()),
                all ? Ms(from - begun) : -1);
    return 0;
}
