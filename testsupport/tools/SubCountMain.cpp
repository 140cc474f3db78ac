// sub-count: subscribers that count what a publisher of the unit sends them,
// as the analysis card's programs subscribe the main board's states: --sockets
// libzmq SUB sockets (libzmq's own reconnection, as the programs' have),
// each connected to --connect and subscribed to everything, for --seconds
// or until stopped (SIGTERM, SIGINT). At its end it prints one line:
//   "sub-count: sockets N, messages M, longest gap G ms, served P %, all
//   served after F ms"
// (the longest time any socket went without a message, from the first
// message all of them had to the end; served: the share of 100 ms windows
// since then in which a socket had one, over all sockets; F: from the start
// to that first message all had, -1 when some never had one).

#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    long messages = 0;
    Clock::time_point last{};
    Clock::duration longest{};
    std::vector<bool> windows; // 100 ms windows with a message, from the start
};

constexpr auto kWindow = std::chrono::milliseconds(100);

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
    std::vector<zmq_pollitem_t> items;
    for (Socket& s : sockets) {
        s.sock = zmq_socket(context, ZMQ_SUB);
        const int linger = 0;
        zmq_setsockopt(s.sock, ZMQ_LINGER, &linger, sizeof linger);
        zmq_setsockopt(s.sock, ZMQ_SUBSCRIBE, "", 0);
        if (zmq_connect(s.sock, connect.c_str()) != 0) {
            std::fprintf(stderr, "sub-count: cannot connect %s: %s\n", connect.c_str(), zmq_strerror(zmq_errno()));
            return 1;
        }
        items.push_back(zmq_pollitem_t{s.sock, 0, ZMQ_POLLIN, 0});
    }
    const Clock::time_point begun = Clock::now();
    const Clock::time_point end = begun + std::chrono::seconds(seconds);
    Clock::time_point from{}; // all sockets had a message
    while (gStop == 0 && Clock::now() < end) {
        if (zmq_poll(items.data(), static_cast<int>(items.size()), 50) < 0)
            continue;
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < items.size(); ++i) {
            if ((items[i].revents & ZMQ_POLLIN) == 0)
                continue;
            Socket& s = sockets[i];
            zmq_msg_t msg;
            zmq_msg_init(&msg);
            while (zmq_msg_recv(&msg, s.sock, ZMQ_DONTWAIT) >= 0) {
                if (zmq_msg_more(&msg) != 0)
                    continue;
                ++s.messages;
                if (from != Clock::time_point{}) {
                    s.longest = std::max(s.longest, now - s.last);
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
    Clock::duration longest{};
    size_t served = 0;
    const size_t windows = from == Clock::time_point{} ? 0 : static_cast<size_t>((stopped - from) / kWindow);
    for (Socket& s : sockets) {
        messages += s.messages;
        if (from != Clock::time_point{})
            longest = std::max({longest, s.longest, stopped - s.last});
        s.windows.resize(windows);
        served += static_cast<size_t>(std::count(s.windows.begin(), s.windows.end(), true));
        zmq_close(s.sock);
    }
    zmq_ctx_term(context);
    const long gap = from == Clock::time_point{}
                         ? -1
                         : static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count());
    const long first = from == Clock::time_point{}
                           ? -1
                           : static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(from - begun).count());
    std::printf("sub-count: sockets %d, messages %ld, longest gap %ld ms, served %.0f %%, all served after %ld ms\n",
                count, messages, gap,
                windows == 0 ? 0.0 : 100.0 * static_cast<double>(served) / static_cast<double>(windows * sockets.size()),
                first);
    return 0;
}
