/*
 * Runs one publishing socket under a mutex, so that a send cannot overlap with binding or closing
 * it. Publish returns false before a successful Start and after Stop.
 */
#include "harness/FakePeer.h"

namespace harness {

bool cFakePeer::Start(const std::vector<std::string>& endpoints)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mbStarted = mPub.Bind(endpoints);
    return mbStarted;
}

void cFakePeer::Stop()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPub.Close();
    mbStarted = false;
}

bool cFakePeer::Publish(const std::string& topic, const std::vector<std::string>& frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mbStarted && mPub.Publish(topic, frames);
}

bool cFakePeer::PublishUntil(const std::string& topic, const std::string& json, const std::function<bool()>& done,
                             testsupport::Millis timeout, testsupport::Millis every)
{
    // A failed send is ignored, as the next round repeats it. mMutex must not be held here:
    // Publish locks it for each send, and it is not recursive.
    return testsupport::ResendUntil([&] { (void)PublishJson(topic, json); }, done, timeout, every);
}

} // namespace harness
