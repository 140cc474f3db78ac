#pragma once
// The unit's hardware and software version information, published once a
// second when it changed or was asked for. A republish request (the
// supervisor's system status) is recorded here; building and publishing the
// documents arrive with the version information, and the 1 s step does
// nothing yet.
//
// Process-wide singleton (cSingleton); reactor thread only.

template <class T> class cSingleton;

namespace rackd {

class cHwVersionInfo
{
public:
    static cHwVersionInfo* GetInstance();
    static cHwVersionInfo* Existing();
    static void DeleteInstance();
    cHwVersionInfo(const cHwVersionInfo&) = delete;
    cHwVersionInfo& operator=(const cHwVersionInfo&) = delete;

    // The 1 s step; force publishes even without a change.
    void UpdateAndPublish(bool force);
    // Publish at the next step even without a change.
    void RequestRepublish() { mbPublishPending = true; }
    bool IsPublishPending() const { return mbPublishPending; }

private:
    friend class cSingleton<cHwVersionInfo>;
    cHwVersionInfo() = default;

    bool mbPublishPending = true;
};

} // namespace rackd
