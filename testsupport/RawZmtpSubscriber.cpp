#include "testsupport/RawZmtpSubscriber.h"

#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

bool cRawZmtpSubscriber::Connect(const std::string& endpoint, Millis timeout)
{
    mWire.Close();
    sockaddr_storage address;
    socklen_t length = 0;
    const int fd = cZmtpWire::Socket(endpoint, &address, &length);
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return false;
    }
    return mWire.Start(fd, timeout);
}

bool cRawZmtpSubscriber::Subscribe(const std::vector<std::string>& topics)
{
    for (const std::string& topic : topics) {
        if (!mWire.Write({std::string(1, '\x01') + topic}, false))
            return false;
    }
    return true;
}

} // namespace testsupport
