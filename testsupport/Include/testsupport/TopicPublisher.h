#pragma once
// Stands in for a JSON publisher outside the program under test (the
// application servers, the hardware manager's state socket): one PUB socket
// bound to every given endpoint. Use it from one thread.

#include <string>
#include <vector>

typedef struct _zsock_t zsock_t;

namespace testsupport {

class cTopicPublisher
{
public:
    cTopicPublisher() = default;
    ~cTopicPublisher() { Close(); }
    cTopicPublisher(const cTopicPublisher&) = delete;
    cTopicPublisher& operator=(const cTopicPublisher&) = delete;

    // False, with Error(), when an endpoint could not be bound.
    bool Bind(const std::vector<std::string>& endpoints);
    const std::string& Error() const { return mError; }

    // The topic frame and the frames given (binary-safe).
    bool Publish(const std::string& topic, const std::vector<std::string>& frames);
    bool PublishJson(const std::string& topic, const std::string& json) { return Publish(topic, {json}); }

    // Closes the socket and waits until its TCP ports may be bound again.
    void Close();

private:
    zsock_t* mpSock = nullptr;
    std::vector<std::string> mEndpoints; // bound, released again on destruction
    std::string mError;
};

} // namespace testsupport
