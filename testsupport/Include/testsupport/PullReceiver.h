#pragma once
// A ZeroMQ PULL socket bound to one or more endpoints, served by a thread of
// its own that hands every message's frames to a handler. The socket lives
// and dies in that thread.

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class cPullReceiver
{
public:
    // Called on the receiving thread with the frames of one message, in order
    // (binary-safe).
    using Handler = std::function<void(const std::vector<std::string>& frames)>;

    cPullReceiver() = default;
    ~cPullReceiver() { Stop(); }
    cPullReceiver(const cPullReceiver&) = delete;
    cPullReceiver& operator=(const cPullReceiver&) = delete;

    // Returns once every endpoint is bound (true) or a bind failed (false,
    // Error() names the endpoint); nothing keeps running after a failure.
    bool Start(const std::vector<std::string>& endpoints, Handler handler);
    void Stop();
    const std::string& Error() const { return mError; }

private:
    void Run(std::vector<std::string> endpoints, std::promise<int>* bound);

    Handler mHandler;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::string mError;
};

} // namespace testsupport
