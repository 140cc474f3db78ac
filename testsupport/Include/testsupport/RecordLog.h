#pragma once
// What a fake has received: appended by its receiving thread, read and waited
// on by the test thread.

#include "testsupport/Wait.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

template <typename T>
class cRecordLog
{
public:
    using Match = std::function<bool(const T&)>;

    void Add(T item)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mItems.push_back(std::move(item));
        }
        mChanged.notify_all();
    }

    std::vector<T> Snapshot() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mItems;
    }

    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mItems.size();
    }

    size_t Count(const Match& match) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        size_t n = 0;
        for (const T& item : mItems)
            n += match(item) ? 1 : 0;
        return n;
    }

    // The first item at index `from` or later that matches, as soon as there
    // is one; nothing when none arrived within the timeout.
    std::optional<T> WaitFor(const Match& match, Millis timeout, size_t from = 0) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            for (size_t i = from; i < mItems.size(); ++i) {
                if (match(mItems[i]))
                    return mItems[i];
            }
            from = mItems.size();
            if (mChanged.wait_until(lock, deadline) == std::cv_status::timeout &&
                from == mItems.size())
                return std::nullopt;
        }
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mItems.clear();
    }

private:
    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    std::vector<T> mItems;
};

} // namespace testsupport
